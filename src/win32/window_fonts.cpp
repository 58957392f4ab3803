// Fonts at a window's DPI, and the texts and sizes of controls.
#include <windows.h>

#include "win32/window_support.h"
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <richedit.h>

#include <vector>

#include "platform/windows/win_text.h"

namespace nimbrel::win32 {

std::wstring widen(std::string_view utf8) { return platform::win::widen(utf8); }
std::string narrow(std::wstring_view utf16) { return platform::win::narrow(utf16); }

int dpiOf(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    if (dpi) return int(dpi);
    HDC screen = GetDC(nullptr);
    const int d = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return d > 0 ? d : 96;
}

HFONT makeFont(const wchar_t* face, double points, bool bold, int dpi, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = -int(points * dpi / 72.0 + 0.5);
    lf.lfWeight = weight ? weight : bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

HFONT makeFixedPitchFont(const wchar_t* face, double points, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -int(points * dpi / 72.0 + 0.5);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

HFONT boldOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
}

HFONT messageFont(int dpi) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, UINT(dpi)) &&
        !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0))
        return makeFont(L"Tahoma", 8, false, dpi);
    return CreateFontIndirectW(&m.lfMessageFont);
}

void setFont(HWND control, HFONT font) { SendMessageW(control, WM_SETFONT, WPARAM(font), TRUE); }

std::wstring windowText(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::wstring text(size_t(n) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(std::max(got, 0)));
    return text;
}

std::wstring statusText(HWND statusBar) {
    const LRESULT n = SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0);
    std::wstring text(size_t(LOWORD(n)) + 1, L'\0');
    SendMessageW(statusBar, SB_GETTEXTW, 0, LPARAM(text.data()));
    text.resize(LOWORD(n));
    return text;
}

void setClientSize(HWND window, int width, int height, int) {
    // The frame is the screen's, whatever DPI the controls were laid out for.
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(dpiOf(window)));
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ClientBand placeBars(HWND window, HWND toolbar, HWND statusBar) {
    RECT client{}, tb{}, sb{};
    GetClientRect(window, &client);
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    SendMessageW(statusBar, WM_SIZE, 0, 0);
    GetWindowRect(toolbar, &tb);
    GetWindowRect(statusBar, &sb);
    return {int(client.right), int(tb.bottom - tb.top), int(client.bottom - (sb.bottom - sb.top))};
}

void addListColumn(HWND list, int index, const std::string& header, int width, bool rightAligned) {
    const std::wstring text = widen(header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text.c_str());
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(index), LPARAM(&column));
}

std::wstring richEditText(HWND edit) {
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS, 1200};
    const LRESULT n = SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&length), 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = DWORD(out.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    const LRESULT got = SendMessageW(edit, EM_GETTEXTEX, WPARAM(&get), LPARAM(out.data()));
    out.resize(size_t(got > 0 ? got : 0));
    return out;
}

bool sameClass(const wchar_t* name, const wchar_t* className) {
    return CompareStringOrdinal(name, -1, className, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace nimbrel::win32
