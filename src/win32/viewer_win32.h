#pragma once
// What the two log viewers share on Win32: the window with its Close button, the optional file label,
// the read-only text in the fixed-pitch font, and the status bar; each viewer adds only its presenter.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>

#include "logbrowser/log_viewer.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

// The read-only text box of a log, as the viewers and Email Preview's .log page have it: a rich text
// control given plain text in the fixed-pitch font, every detail row with tab stops of its own
// (LogViewerLayout::RowTabStops), so that the colons stand in one column while the text stays the file's.
// Makes a new, empty control (of MSFTEDIT_CLASS) a log's box in that font.
void makeLogTextBox(HWND box, HFONT font);
// Replaces the box's text with a log's (UTF-8, lines ended by LF or CR LF), each row with its stops in
// columns of font (the box's) at the window's DPI, the caret at the start.
void setLogText(HWND box, const std::string& text, HFONT font, int dpi);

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

    int dpi_ = 96;
    HWND toolbar_ = nullptr, lblFile_ = nullptr, txtLog_ = nullptr, statusBar_ = nullptr;
    HFONT uiFont_ = nullptr, textFont_ = nullptr;
};

}  // namespace nimbrel::win32
