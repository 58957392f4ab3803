#include "win32/viewer_win32.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {

// The text the control reads as it streams in.
struct StreamSource {
    const std::wstring& text;
    size_t at;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buffer, LONG room, LONG* given) {
    auto& s = *reinterpret_cast<StreamSource*>(cookie);
    const size_t bytes = std::min((s.text.size() - s.at) * sizeof(wchar_t), size_t(room) / 2 * 2);
    std::memcpy(buffer, reinterpret_cast<const char*>(s.text.data()) + s.at * sizeof(wchar_t), bytes);
    s.at += bytes / sizeof(wchar_t);
    *given = LONG(bytes);
    return 0;
}

// Every 8 columns, and each detail row's own stops; lines: the control's text, lines ended by CR.
void setTabStops(HWND box, const std::wstring& lines, HFONT font, int dpi) {
    // A column of the fixed-pitch font, in twips at the window's DPI (the control measures its stops so).
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const double column = tm.tmAveCharWidth * 1440.0 / dpi;
    auto apply = [&](const std::vector<int>& columns, LONG from, LONG to) {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_TABSTOPS;
        pf.cTabCount = SHORT(std::min<size_t>(columns.size(), MAX_TAB_STOPS));
        for (int k = 0; k < pf.cTabCount; ++k) pf.rgxTabs[k] = LONG(columns[size_t(k)] * column + 0.5);
        CHARRANGE range{from, to};
        SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&range));
        SendMessageW(box, EM_SETPARAFORMAT, 0, LPARAM(&pf));
    };
    std::vector<int> every;
    for (int k = 1; k <= MAX_TAB_STOPS; ++k) every.push_back(k * LogViewerLayout::kTabColumns);
    apply(every, 0, -1);
    // The rows' own stops, a paragraph (a line ended by CR) at a time.
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find(L'\r', at);
        if (end == std::wstring::npos) end = lines.size();
        const std::wstring_view line = std::wstring_view(lines).substr(at, end - at);
        if (line.find(L"\t: ") != std::wstring_view::npos) {
            const std::vector<int> stops = LogViewerLayout::RowTabStops(narrow(line));
            if (!stops.empty()) apply(stops, LONG(at), LONG(at));
        }
        at = end + 1;
    }
}

}  // namespace

void makeLogTextBox(HWND box, HFONT font) {
    // Rich text, for each row's tab stops; the text goes in as plain text (streamed), so a log is shown as
    // it is in the file, whatever characters it holds.
    SendMessageW(box, EM_SETTEXTMODE, TM_RICHTEXT | TM_SINGLELEVELUNDO, 0);
    SendMessageW(box, EM_EXLIMITTEXT, 0, 256 * 1024 * 1024);
    SendMessageW(box, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    setFont(box, font);
}

void setLogText(HWND box, const std::string& text, HFONT font, int dpi) {
    // The control ends its lines with CR; a file's LF alone or CR LF is one line end either way.
    std::wstring wide = widen(text), lines;
    lines.reserve(wide.size() + wide.size() / 32);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') continue;
        lines += wide[i] == L'\n' ? L'\r' : wide[i];
    }
    StreamSource source{lines, 0};
    EDITSTREAM stream{};
    stream.dwCookie = DWORD_PTR(&source);
    stream.pfnCallback = streamIn;
    SendMessageW(box, EM_STREAMIN, SF_TEXT | SF_UNICODE, LPARAM(&stream));
    setTabStops(box, lines, font, dpi);
    CHARRANGE start{0, 0};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&start));
}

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
    txtLog_ = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                              0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    makeLogTextBox(txtLog_, textFont_);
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

void LogViewerWindow::setText(std::string text) { setLogText(txtLog_, text, textFont_, dpi_); }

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
