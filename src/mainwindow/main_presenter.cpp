#include "mainwindow/main_presenter.h"

#include "core/app.h"
#include "core/procedure.h"
#include "email/email.h"
#include "sessionlog/processing.h"

namespace nimbrel {

bool MainPresenter::running() const { return app_.run.running; }

void MainPresenter::Form_Activate() {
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
        step([&] { Processing(app_); });
    });
}

void MainPresenter::mnuRefresh_Click() {
    if (app_.run.running) return;
    Procedure proc{app_, "frmMain.mnuRefresh_Click"};
    proc.run([&](Step& step) {
        auto& ui = app_.ui;
        step([&] { app_.run.processingDone = false; });
        step([&] {
            app_.run.log.clear();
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

bool MainPresenter::txtOutput_KeyDown(PaneKey key, bool shift) {
    bool swallow = false;
    Procedure proc{app_, "frmMain.txtOutput_KeyDown"};
    proc.run([&](Step& step) { step([&] { swallow = keyboard_.KeyDown(key, shift); }); });
    return swallow;
}

void MainPresenter::txtOutput_KeyUp(PaneKey key) {
    Procedure proc{app_, "frmMain.txtOutput_KeyUp"};
    proc.run([&](Step& step) { step([&] { keyboard_.KeyUp(key); }); });
}

std::string MainPresenter::helpFilePath() const {
    return app_.join(app_.facts.programFolder, App::productName() + ".html");
}

MainPresenter::HelpTarget MainPresenter::helpTarget(int context) const {
    return {helpFilePath(), context == kFaqContext ? "faq" : ""};
}

void MainPresenter::mnuEmail_Click() { modOutlook::EmailMenu(app_); }

}  // namespace nimbrel
