#pragma once
// The main window's logic: activation, Refresh, the processing run and the writers of the Session Log.
// The window (frmMain) only shows and forwards its events here.
#include "core/app.h"

namespace nimbrel {

class MainController {
public:
    explicit MainController(App& app) : app_(app) {}

    // "frmMain.Form_Activate": every time the main window becomes the active window.
    void Form_Activate();
    // "frmMain.mnuRefresh_Click": F5.
    void mnuRefresh_Click();
    // The Email menu command (also the run's AutoSend step).
    void mnuEmail_Click();

    // "frmMain.Processing" and the writers it calls.
    void Processing();
    void LogHeader();
    void LogFooter();

    // A run is under way (a Refresh or activation arriving now starts nothing).
    bool running() const { return app_.run.running; }
    App& app() { return app_; }

private:
    App& app_;
};

}  // namespace nimbrel
