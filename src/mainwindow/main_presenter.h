#pragma once
// What the main window decides: activation and Refresh start the processing run, the Email command.
// The Qt window and the headless report drive it alike.
#include "core/app.h"

namespace nimbrel {

class MainPresenter {
public:
    explicit MainPresenter(App& app) : app_(app) {}

    // "frmMain.Form_Activate": every time the main window becomes the active window.
    void Form_Activate();
    // "frmMain.mnuRefresh_Click": F5.
    void mnuRefresh_Click();
    // The Email menu command.
    void mnuEmail_Click();

    // A run is under way (a Refresh or activation arriving now starts nothing).
    bool running() const { return app_.run.running; }
    App& app() { return app_; }

private:
    App& app_;
};

}  // namespace nimbrel
