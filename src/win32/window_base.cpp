#include "win32/window_base.h"

#include "win32/resources.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

WindowBase::~WindowBase() {
    if (hwnd_ && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    for (HFONT f : dpiFonts_) DeleteObject(f);
}

int WindowBase::fitDpi(int clientWidth96, int clientHeight96) {
    screenDpi_ = dpiOf(hwnd_);
    layoutDpi_ = fittingDpi(hwnd_, screenDpi_, clientWidth96, clientHeight96);
    return layoutDpi_;
}

void WindowBase::followDpi(int newScreenDpi, const RECT* suggested) {
    if (newScreenDpi <= 0 || newScreenDpi == screenDpi_) return;
    const int newLayout = MulDiv(layoutDpi_, newScreenDpi, screenDpi_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    rescaleChildren(hwnd_, layoutDpi_, newLayout, dpiFonts_);
    if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    setClientSize(hwnd_, MulDiv(client.right, newLayout, layoutDpi_),
                  MulDiv(client.bottom, newLayout, layoutDpi_), newScreenDpi);
    screenDpi_ = newScreenDpi;
    layoutDpi_ = newLayout;
    keepInWorkArea(hwnd_);
}

HWND WindowBase::create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                        HWND owner, int clientWidth, int clientHeight) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, className, &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_NIMBREL));
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
    }
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    CreateWindowExW(exStyle, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                    r.bottom - r.top, owner, nullptr, instance, this);
    return hwnd_;
}

LRESULT CALLBACK WindowBase::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        forgetWindowKeys(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (answerToolbarToolTip(hwnd, msg, lParam)) return 0;
    return self->handle(hwnd, msg, wParam, lParam);
}

LRESULT WindowBase::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DPICHANGED) {
        followDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    }
    if (msg == WM_SETCURSOR && g_busyPointer) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
