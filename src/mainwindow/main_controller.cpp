#include "mainwindow/main_controller.h"

#include "core/procedure.h"
#include "core/text.h"
#include "email/email.h"
#include "sessionlog/accpac/accpac_login.h"
#include "sessionlog/connection.h"
#include "sessionlog/sections.h"

namespace nimbrel {

namespace {
// Marks a run as under way for as long as it lasts, whichever way it ends.
struct RunGuard {
    explicit RunGuard(RunState& s) : state(s) { state.running = true; }
    ~RunGuard() { state.running = false; }
    RunState& state;
};
}  // namespace

void MainController::Form_Activate() {
    // An activation that arrives while a run pumps events must not start a nested run.
    if (app_.run.running) return;
    Procedure proc{app_, "frmMain.Form_Activate"};
    proc.run([&](Step& step) {
        auto& ui = app_.ui;
        step([&] { ui.setTrayToolTip(ui.title()); });
        step([&] {
            if (!app_.run.firstActivationDone && !app_.run.refreshRequested)
                ui.setTitle(ui.title() + " - " + App::fullVersion());
            app_.run.firstActivationDone = true;
        });
        step([&] { ui.setEmailEnabled(true); });
        step([&] { ui.repaint(); });
        step([&] {
            if (app_.facts.startupTimeText.empty() && app_.stopwatch)
                app_.facts.startupTimeText = app_.stopwatch->Reading();
        });
        if (app_.facts.commandWord == "noprocessing" && !app_.run.refreshRequested) return;
        step([&] { Processing(); });
    });
}

void MainController::mnuRefresh_Click() {
    if (app_.run.running) return;
    Procedure proc{app_, "frmMain.mnuRefresh_Click"};
    proc.run([&](Step& step) {
        auto& ui = app_.ui;
        step([&] { app_.run.processingDone = false; });
        step([&] {
            app_.log.clear();
            ui.setOutputVisible(false);
        });
        step([&] {
            ui.setBusyPictureVisible(true);
            ui.setProgress(0);
            ui.setProgressVisible(true);
        });
        step([&] { app_.run.refreshRequested = true; });
        step([&] { Form_Activate(); });
    });
}

void MainController::Processing() {
    Procedure proc{app_, "frmMain.Processing"};
    proc.run([&](Step& step) {
        auto& ui = app_.ui;
        if (!app_.run.processingDone) {
            RunGuard guard(app_.run);
            app_.logSaved = false;
            const std::string plainTitle = App::productName() + " - " + App::fullVersion();
            step([&] { ui.setProgressVisible(true); });
            step([&] { ui.setStatus("Writing the Log Header ..."); });
            step([&] { LogHeader(); });
            step([&] { ui.setProgress(20); });
            step([&] {
                if (app_.stopwatch) app_.stopwatch->Reset();
            });
            step([&] {
                if (app_.setting("Options", "DisableACCPAC") != "0") ui.setTitle(plainTitle);
            });
            bool accpacSteps = false;
            step([&] { accpacSteps = app_.setting("Options", "DisableACCPAC") != "1"; });
            if (accpacSteps) {
                step([&] { ui.setStatus("Logging into ACCPAC ..."); });
                step([&] { modACCPAC::ACCPAC_Login(app_); });
                step([&] {
                    if (!app_.accpac.session) app_.accpac.session = app_.platform.accpac.createSession();
                    const std::string company = app_.accpac.session->companyId();
                    const std::string title = ui.title();
                    if (!company.empty() && title.compare(0, company.size(), company) != 0)
                        ui.setTitle(company + " - " + title);
                });
                step([&] {
                    ui.setProgress(20);
                    ui.repaint();
                });
                if (app_.accpac.signOnResult != 0) {
                    // Modules and licences are collected here once their catalogue is read.
                    step([&] { ui.setStatus("Getting ACCPAC Modules ..."); });
                    step([&] {
                        ui.setProgress(40);
                        ui.repaint();
                    });
                    step([&] { ui.setStatus("Getting ACCPAC Licenses ..."); });
                }
            }
            step([&] {
                ui.setProgress(50);
                ui.repaint();
            });
            step([&] { ui.setStatus("Getting Computer Details ..."); });
            step([&] { ProbeOfficeVersions(app_); });
            step([&] { ui.setStatus("Getting Database Versions ..."); });
            step([&] { ProbeDatabaseVersions(app_); });
            step([&] {
                ui.setProgress(90);
                ui.repaint();
            });
            step([&] { ui.setStatus("Writing the Log Footer ..."); });
            step([&] { LogFooter(); });
            step([&] {
                ui.setProgress(100);
                ui.setProgressVisible(false);
                ui.setBusyPictureVisible(false);
                ui.setOutputVisible(true);
                ui.setStatus("Ready");
            });
            step([&] {
                if (app_.setting("General", "AutoSend") == "1") mnuEmail_Click();
            });
            step([&] {
                app_.run.processingDone = true;
                ui.focusOutput();
            });
        }
        step([&] {
            if (app_.setting("General", "AutoClose") == "1") ui.closeMainWindow();
        });
    });
}

void MainController::LogHeader() {
    Procedure proc{app_, "frmMain.LogHeader"};
    proc.run([&](Step& step) {
        auto& log = app_.log;
        step([&] { log.setFontName("Arial, Regular"); });
        step([&] {
            log.setBold(true);
            log.setFontSize(10);
            log.append(kFullRule + "\r\n" + App::productName() +
                       " Session Log\t\t: Version: " + App::fullVersion() + "\r\n" + kFullRule + "\r\n");
        });
        step([&] {
            log.setBold(false);
            log.setFontSize(10);
            log.append(
                Row("Session Date", 3, app_.platform.locale.formatDateTime(app_.platform.clock.now())) +
                kThinRule + "\r\n");
        });
        step([&] {
            if (app_.setting("Options", "LogTimers") != "1") return;
            log.setBold(false);
            log.setFontSize(10);
            log.append(Row("Activation Time", 3, app_.facts.activationTimeText + " (hh:mm:ss)") + kThinRule +
                       "\r\n");
            log.setFontSize(10);
            log.append(Row("Startup Time", 3, app_.facts.startupTimeText + " (hh:mm:ss)") + kThinRule +
                       "\r\n");
        });
    });
}

void MainController::LogFooter() {
    Procedure proc{app_, "frmMain.LogFooter"};
    proc.run([&](Step& step) {
        step([&] { ReadSeriesNames(app_); });
        WriteSoftwareDetails(app_, step);
        WriteSoftwareSettings(app_, step);
        WriteComputerDetails(app_, step);
        WriteMemoryDetails(app_, step);
        WriteConnectionDetails(app_, step);
        WriteAccpacPart(app_, step);
        WriteDatabaseDetails(app_, step);
        WriteCrystalDetails(app_, step);
        WriteOfficeDetails(app_, step);
        WriteFooter(app_, step);
        SaveLog(app_, step);
    });
}

void MainController::mnuEmail_Click() { modOutlook::EmailMenu(app_); }

}  // namespace nimbrel
