#include "mainwindow/main_presenter.h"

#include "core/app.h"
#include "core/app_config.h"
#include "core/procedure.h"
#include "email/email.h"
#include "platform/platform.h"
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
        // A send pumps the window, and a box closed meanwhile activates it again: the items stay greyed
        // until the send has ended.
        step([&] { ui.setEmailEnabled(!app_.email.sending); });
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
            app_.run.personal.clear();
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

std::string MainPresenter::compiledHelpFilePath() const {
    return app_.join(app_.facts.programFolder, App::productName() + ".chm");
}

HelpTarget MainPresenter::helpTarget(int context) const {
    return {helpFilePath(), context == kFaqContext ? "faq" : ""};
}

void MainPresenter::mnuEmail_Click() { modOutlook::EmailMenu(app_); }

void MainPresenter::ShowModal(MainCommandView& view, MainWindowKind window, const char* procedure) {
    Procedure proc{app_, procedure};
    proc.run([&](Step& step) { step([&] { view.showModalWindow(window); }); });
}

void MainPresenter::OpenHelp(MainCommandView& view, int context) {
    const HelpTarget target = view.opensCompiledHelp()
                                  ? HelpTarget{compiledHelpFilePath(), CompiledHelpTopic(context)}
                                  : helpTarget(context);
    const auto attributes = app_.platform.fs.attributes(target.path);
    if (!attributes || (*attributes & platform::attr::kDirectory)) {
        view.setStatusText(HelpNotFoundStatus(target.path));
        return;
    }
    view.openHelpTarget(target);
}

void MainPresenter::HelpNotOpened(MainCommandView& view, const std::string& path) {
    view.setStatusText(HelpNotOpenedStatus(path, view.opensCompiledHelp()));
}

void MainPresenter::Command(MainCommand command, MainCommandView& view) {
    switch (command) {
        case MainCommand::Refresh:
            mnuRefresh_Click();
            return;
        case MainCommand::Email:
            mnuEmail_Click();
            return;
        case MainCommand::EmailPreview:
            // Opens without a mail program too, to show what would be sent; while a send is under way it
            // does nothing, as Email does.
            if (app_.email.sending) return;
            ShowModal(view, MainWindowKind::EmailPreview, "frmMain.mnuEmailPreview_Click");
            return;
        case MainCommand::Options:
            ShowModal(view, MainWindowKind::Options, "frmMain.mnuOptions_Click");
            return;
        case MainCommand::Logs:
            ShowModal(view, MainWindowKind::Logs, "frmMain.mnuLogs_Click");
            return;
        case MainCommand::About:
            ShowModal(view, MainWindowKind::About, "frmMain.mnuAbout_Click");
            return;
        case MainCommand::Updates:
            view.setStatusText(kCheckingUpdatesStatus);
            ShowModal(view, MainWindowKind::Updates, "frmMain.mnuUpdates_Click");
            view.setStatusText(kReadyStatus);
            return;
        case MainCommand::Close:
        case MainCommand::SysClose: {
            Procedure proc{app_, "frmMain.mnuClose_Click"};
            proc.run([&](Step& step) { step([&] { view.closeMainWindow(); }); });
            return;
        }
        case MainCommand::Contents:
            OpenHelp(view, 0);
            return;
        case MainCommand::FAQs:
            OpenHelp(view, kFaqContext);
            return;
        case MainCommand::Support: {
            Procedure proc{app_, "frmMain.mnuSupport_Click"};
            proc.run([&](Step& step) { step([&] { view.openAddress(app_.config.vendorUrl); }); });
            return;
        }
        case MainCommand::SysRestore:
            view.restoreFromTray();
            return;
        case MainCommand::None:
            return;
    }
}

}  // namespace nimbrel
