// DPI fitting: a window kept within its screen's work area, its controls scaled to a new DPI.
#include <windows.h>

#include "win32/window_support.h"
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace nimbrel::win32 {

RECT workAreaOf(HWND window) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HWND anchor = window;
    if (HWND owner = window ? GetWindow(window, GW_OWNER) : nullptr; owner && !IsWindowVisible(window))
        anchor = owner;
    if (!GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY), &mi))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
    return mi.rcWork;
}

int fittingDpi(HWND window, int dpi, int clientWidth96, int clientHeight96) {
    const RECT work = workAreaOf(window);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(dpi));
    const double roomW = double(work.right - work.left) - (frame.right - frame.left);
    const double roomH = double(work.bottom - work.top) - (frame.bottom - frame.top);
    const double wantW = clientWidth96 * dpi / 96.0, wantH = clientHeight96 * dpi / 96.0;
    const double factor = std::min({1.0, roomW / wantW, roomH / wantH});
    return factor < 1.0 ? std::max(48, int(dpi * factor)) : dpi;
}

SIZE fittingPictureSize(SIZE natural, int dpi, const RECT& work, int extraWidth, int extraHeight) {
    if (natural.cx <= 0 || natural.cy <= 0) return natural;
    const double roomW = double(work.right - work.left - extraWidth);
    const double roomH = double(work.bottom - work.top - extraHeight);
    const double factor = std::min({dpi / 96.0, roomW / natural.cx, roomH / natural.cy});
    return {std::max(1L, LONG(natural.cx * factor)), std::max(1L, LONG(natural.cy * factor))};
}

void keepInWorkArea(HWND window) {
    const RECT work = workAreaOf(window);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = std::min(r.right - r.left, work.right - work.left);
    const int h = std::min(r.bottom - r.top, work.bottom - work.top);
    const int x = std::clamp(int(r.left), int(work.left), int(work.right) - w);
    const int y = std::clamp(int(r.top), int(work.top), int(work.bottom) - h);
    if (x != r.left || y != r.top || w != r.right - r.left || h != r.bottom - r.top)
        SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void rescaleChildren(HWND window, int oldDpi, int newDpi, std::vector<HFONT>& fonts) {
    if (oldDpi <= 0 || newDpi <= 0 || oldDpi == newDpi) return;
    auto scale = [&](int v) { return MulDiv(v, newDpi, oldDpi); };
    std::vector<HWND> children;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    // One new font for each font the controls share.
    std::vector<std::pair<HFONT, HFONT>> remade;
    for (HWND c : children) {
        wchar_t name[64] = {};
        GetClassNameW(c, name, 64);
        if (HFONT f = HFONT(SendMessageW(c, WM_GETFONT, 0, 0))) {
            HFONT made = nullptr;
            for (auto& [from, to] : remade)
                if (from == f) made = to;
            if (!made) {
                LOGFONTW lf{};
                GetObjectW(f, sizeof lf, &lf);
                lf.lfHeight = scale(lf.lfHeight);
                made = CreateFontIndirectW(&lf);
                fonts.push_back(made);
                remade.emplace_back(f, made);
            }
            SendMessageW(c, WM_SETFONT, WPARAM(made), TRUE);
        }
        if (sameClass(name, STATUSCLASSNAMEW)) continue;  // places itself below
        if (sameClass(name, TOOLBARCLASSNAMEW)) {
            SendMessageW(c, TB_AUTOSIZE, 0, 0);
            continue;
        }
        if (sameClass(name, WC_LISTVIEWW)) {
            HWND header = HWND(SendMessageW(c, LVM_GETHEADER, 0, 0));
            const int columns = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
            for (int k = 0; k < columns; ++k)
                SendMessageW(c, LVM_SETCOLUMNWIDTH, WPARAM(k),
                             scale(int(SendMessageW(c, LVM_GETCOLUMNWIDTH, WPARAM(k), 0))));
        }
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(c, nullptr, scale(r.left), scale(r.top), scale(r.right - r.left),
                     scale(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (HWND c : children) {
        wchar_t name[64] = {};
        GetClassNameW(c, name, 64);
        if (sameClass(name, STATUSCLASSNAMEW)) SendMessageW(c, WM_SIZE, 0, 0);
    }
}

void centreOnOwner(HWND window) {
    RECT area = workAreaOf(window);
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    keepInWorkArea(window);
}

}  // namespace nimbrel::win32
