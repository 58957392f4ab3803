#include "sessionlog/processing.h"

#include "core/app.h"
#include "core/previous_log_cache.h"
#include "core/procedure.h"
#include "core/text.h"
#include "email/email.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "sessionlog/accpac/accpac_login.h"
#include "sessionlog/accpac/accpac_sections.h"
#include "sessionlog/accpac/custom.h"
#include "sessionlog/changes_since.h"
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

std::string RunEndStatus(const RunState& run) {
    if (run.logSaved) return "Ready";
    return "Log NOT saved! " + (run.saveFailure.empty() ? std::string(kRunEndedBeforeSave) : run.saveFailure);
}

void Processing(App& app) {
    Procedure proc{app, "frmMain.Processing"};
    proc.run([&](Step& step) {
        auto& ui = app.ui;
        if (!app.run.processingDone) {
            RunGuard guard(app.run);
            app.run.logSaved = false;
            app.run.saveFailure = kRunEndedBeforeSave;
            app.run.catalogueRead = false;
            StartConnectionRequests(app);
            if (ui.showsChangesStatus()) StartLookingForPreviousLog(app);
            const std::string plainTitle = App::productName() + " - " + App::fullVersion();
            step([&] { ui.setProgressVisible(true); });
            step([&] { ui.setStatus("Writing the Log Header ..."); });
            step([&] { LogHeader(app); });
            step([&] { ui.setProgress(20); });
            step([&] {
                if (app.stopwatch) app.stopwatch->Reset();
            });
            step([&] {
                if (app.setting(Setting::DisableACCPAC) != "0") ui.setTitle(plainTitle);
            });
            bool accpacSteps = false;
            step([&] { accpacSteps = app.setting(Setting::DisableACCPAC) != "1"; });
            if (accpacSteps) {
                step([&] { ui.setStatus("Logging into ACCPAC ..."); });
                step([&] { modACCPAC::ACCPAC_Login(app); });
                step([&] {
                    if (!app.accpac.session) app.accpac.session = app.platform.accpac.createSession();
                    const std::string company = app.accpac.session->companyId();
                    const std::string title = ui.title();
                    if (!company.empty() && title.compare(0, company.size(), company) != 0)
                        ui.setTitle(company + " - " + title);
                });
                step([&] { ui.setProgress(20); });
                if (app.accpac.signOnResult != 0) {
                    step([&] { ui.setStatus("Getting ACCPAC Modules ..."); });
                    step([&] { modCustom::GetModules(app); });
                    step([&] { ui.setProgress(40); });
                    step([&] { ui.setStatus("Getting ACCPAC Licenses ..."); });
                    step([&] { modCustom::GetLicenses(app); });
                }
            }
            step([&] { ui.setProgress(50); });
            step([&] { ui.setStatus("Getting Computer Details ..."); });
            step([&] { app.probes.office = ProbeOfficeVersions(app); });
            step([&] { ui.setStatus("Getting Database Versions ..."); });
            step([&] { app.probes.databases = ProbeDatabaseVersions(app); });
            step([&] { ui.setProgress(90); });
            step([&] { ui.setStatus("Writing the Log Footer ..."); });
            step([&] { LogFooter(app); });
            step([&] {
                ui.setProgress(100);
                ui.setProgressVisible(false);
                ui.setBusyPictureVisible(false);
                ui.setOutputVisible(true);
                ui.setStatus(RunEndStatus(app.run));
            });
            // Beside "Ready", in a panel of its own: how this run differs from the one before it.
            step([&] {
                if (ui.showsChangesStatus()) ShowChangesSinceLastLog(app);
            });
            step([&] { RememberNewestLogs(app); });
            step([&] {
                if (modOutlook::AutoSendOn(app)) modOutlook::EmailMenu(app);
            });
            step([&] {
                app.run.processingDone = true;
                ui.focusOutput();
            });
        }
        step([&] {
            if (app.setting(Setting::AutoClose) == "1") ui.closeMainWindow();
        });
    });
}

void LogHeader(App& app) {
    Procedure proc{app, "frmMain.LogHeader"};
    proc.run([&](Step& step) {
        auto& log = app.run.log;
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
            const platform::LocalTime now = app.platform.clock.now();
            app.run.sessionDate = now;
            log.append(Row("Session Date", 3, app.platform.locale.formatDateTime(now)) + kThinRule + "\r\n");
        });
        step([&] {
            if (app.setting(Setting::LogTimers) != "1") return;
            log.setBold(false);
            log.setFontSize(10);
            log.append(Row("Activation Time", 3, app.facts.activationTimeText + " (hh:mm:ss)") + kThinRule +
                       "\r\n");
            log.setFontSize(10);
            log.append(Row("Startup Time", 3, app.facts.startupTimeText + " (hh:mm:ss)") + kThinRule +
                       "\r\n");
        });
    });
}

void LogFooter(App& app) {
    Procedure proc{app, "frmMain.LogFooter"};
    proc.run([&](Step& step) {
        ReadSeriesNames(app, step);
        const Section section{app.run.log, app.ui, step};
        WriteSoftwareDetails(section, app.facts, app.platform.system.executableDisplayName());
        WriteSoftwareSettings(app, step);
        WriteComputerDetails(app, step);
        WriteMemoryDetails(section, app.memory ? &*app.memory : nullptr);
        WriteConnectionDetails(app, step);
        WriteAccpacPart(app, step);
        WriteDatabaseDetails(section, app.probes.databases);
        WriteCrystalDetails(app, step);
        WriteOfficeDetails(section, app.probes.office);
        WriteFooter(app, step);
        SaveLog(app, step);
    });
}

}  // namespace nimbrel
