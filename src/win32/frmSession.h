#pragma once
// The "Session Details" viewer on Win32: the Session Log of the current run as plain text, a snapshot taken
// when it opens. Read-only; closes through its one "Close" button.
#include "win32/viewer_win32.h"

namespace nimbrel::win32 {

class frmSession : public LogViewerWindow {
public:
    frmSession(App& app, HWND owner);
    void Toolbar_ButtonClick(const std::string& key) override { viewer_.Toolbar_ButtonClick(key); }

private:
    SessionDetails viewer_;
};

}  // namespace nimbrel::win32
