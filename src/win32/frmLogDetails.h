#pragma once
// The "Log Details" viewer on Win32: one saved session log file (the App's selected log), its path above the
// text. Read-only; closes through its one "Close" button.
#include "win32/viewer_win32.h"

namespace nimbrel::win32 {

class frmLogDetails : public LogViewerWindow {
public:
    frmLogDetails(App& app, HWND owner);
    void Toolbar_ButtonClick(const std::string& key) override { viewer_.Toolbar_ButtonClick(key); }

private:
    LogDetails viewer_;
};

}  // namespace nimbrel::win32
