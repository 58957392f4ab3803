#pragma once
// What the two log viewers share on Win32: the window with its Close button, the optional file label,
// the read-only text in the fixed-pitch font, and the status bar; each viewer adds only its presenter.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>

#include "logbrowser/log_viewer.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class LogViewerWindow : public WindowBase, protected LogViewerView {
public:
    static constexpr int kFirstToolbarCommand = 501;

    ~LogViewerWindow() override;
    void showModal();

    HWND toolbar() const { return toolbar_; }
    HWND lblFile() const { return lblFile_; }  // frmLogDetails only
    HWND txtLog() const { return txtLog_; }
    HWND statusBar() const { return statusBar_; }
    // The text as shown, lines ended by CR LF.
    std::wstring text() const;
    std::wstring status() const;

    virtual void Toolbar_ButtonClick(const std::string& key) = 0;

protected:
    LogViewerWindow(const wchar_t* className, const char* caption, bool withFileLabel, HWND owner);
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    void setFile(const std::string& path) override;
    void setText(std::string text) override;
    void closeWindow() override;

private:
    void layout();
    // Every 8 columns, and each detail row's own stops (LogViewerLayout::RowTabStops).
    void setTabStops(const std::wstring& lines);

    int dpi_ = 96;
    HWND toolbar_ = nullptr, lblFile_ = nullptr, txtLog_ = nullptr, statusBar_ = nullptr;
    HFONT uiFont_ = nullptr, textFont_ = nullptr;
};

}  // namespace nimbrel::win32
