#include "win32/viewer_win32.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <richedit.h>

#include "win32/window_support.h"

namespace nimbrel::win32 {

LogViewerWindow::LogViewerWindow(const wchar_t* className, const char* caption, bool withFileLabel,
                                 HWND owner) {
    create(className, widen(caption).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    dpi_ = fitDpi(LogViewerLayout::kWidth / 15, LogViewerLayout::kHeight / 15);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    uiFont_ = messageFont(dpi_);
    textFont_ =
        makeFixedPitchFont(widen(LogViewerLayout::kFontFace).c_str(), LogViewerLayout::kFontPoints, dpi_);

    const auto& keys = LogViewerLayout::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    setFont(toolbar_, uiFont_);
    if (withFileLabel) {
        lblFile_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0,
                                   0, hwnd_, nullptr, instance, nullptr);
        setFont(lblFile_, uiFont_);
    }
    // Plain text: a log is shown as it is in the file, whatever characters it holds.
    txtLog_ = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                              0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    SendMessageW(txtLog_, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    SendMessageW(txtLog_, EM_EXLIMITTEXT, 0, 256 * 1024 * 1024);
    SendMessageW(txtLog_, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    setFont(txtLog_, textFont_);
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, widen(LogViewerLayout::kStatus).c_str(),
                                 WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    setFont(statusBar_, uiFont_);

    setClientSize(hwnd_, twipsToPixels(LogViewerLayout::kWidth, dpi_),
                  twipsToPixels(LogViewerLayout::kHeight, dpi_), dpi_);
    layout();
    centreOnOwner(hwnd_);
    win32::setToolbarImages(toolbar_, keys, dpi_);
}

LogViewerWindow::~LogViewerWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HFONT f : {uiFont_, textFont_})
        if (f) DeleteObject(f);
}

void LogViewerWindow::showModal() {
    SetFocus(txtLog_);
    runModal(hwnd_);
}

void LogViewerWindow::layout() {
    const ClientBand band = placeBars(hwnd_, toolbar_, statusBar_);
    int top = band.top;
    const int bottom = band.bottom;
    if (lblFile_) {
        const int margin = scaled(8, dpi_), height = scaled(22, dpi_);
        SetWindowPos(lblFile_, nullptr, margin, top + scaled(4, dpi_), band.width - 2 * margin,
                     height - scaled(4, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
        top += height;
    }
    SetWindowPos(txtLog_, nullptr, 0, top, band.width, bottom > top ? bottom - top : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring LogViewerWindow::text() const { return richEditText(txtLog_); }

std::wstring LogViewerWindow::status() const { return statusText(statusBar_); }

void LogViewerWindow::setFile(const std::string& path) {
    if (lblFile_) SetWindowTextW(lblFile_, widen(path).c_str());
}

void LogViewerWindow::setText(std::string text) {
    // The control ends its lines with CR; a file's LF alone or CR LF is one line end either way.
    std::wstring wide = widen(text), lines;
    lines.reserve(wide.size() + wide.size() / 32);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') continue;
        lines += wide[i] == L'\n' ? L'\r' : wide[i];
    }
    SetWindowTextW(txtLog_, lines.c_str());
    CHARRANGE start{0, 0};
    SendMessageW(txtLog_, EM_EXSETSEL, 0, LPARAM(&start));
}

void LogViewerWindow::closeWindow() { endModal(hwnd_); }

LRESULT LogViewerWindow::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = LogViewerLayout::kToolbarButtons;
    if (const char* key = keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        Toolbar_ButtonClick(key);
        return 0;
    }
    if (msg == WM_SIZE) {
        layout();
        return 0;
    }
    if (msg == WM_GETMINMAXINFO) {
        auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
        info.ptMinTrackSize = {scaled(240, dpi_), scaled(160, dpi_)};
        return 0;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
