#include "win32/notify_icon_win32.h"

#include <shellapi.h>

namespace nimbrel::win32 {

NotifyIcon::NotifyIcon(HWND owner, HICON icon) : owner_(owner), icon_(icon) {}

NotifyIcon::~NotifyIcon() { Hide(); }

NOTIFYICONDATAW NotifyIcon::data(UINT flags) const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = owner_;
    d.uID = 1;
    d.uFlags = flags;
    d.uCallbackMessage = kCallbackMessage;
    d.hIcon = icon_;
    // The field holds 127 characters and its terminator.
    lstrcpynW(d.szTip, tip_.c_str(), ARRAYSIZE(d.szTip));
    return d;
}

void NotifyIcon::setToolTip(const std::wstring& text) {
    tip_ = text.substr(0, ARRAYSIZE(NOTIFYICONDATAW{}.szTip) - 1);
    if (shown_) {
        NOTIFYICONDATAW d = data(NIF_TIP);
        Shell_NotifyIconW(NIM_MODIFY, &d);
    }
}

void NotifyIcon::Show() {
    NOTIFYICONDATAW d = data(NIF_ICON | NIF_TIP | NIF_MESSAGE);
    shown_ = Shell_NotifyIconW(NIM_ADD, &d) || Shell_NotifyIconW(NIM_MODIFY, &d);
}

void NotifyIcon::Hide() {
    if (!shown_) return;
    NOTIFYICONDATAW d = data(0);
    Shell_NotifyIconW(NIM_DELETE, &d);
    shown_ = false;
}

bool NotifyIcon::BalloonShow(const std::wstring& title, const std::wstring& text, int icon) {
    if (!shown_) return true;
    NOTIFYICONDATAW d = data(NIF_INFO);
    lstrcpynW(d.szInfoTitle, title.c_str(), ARRAYSIZE(d.szInfoTitle));
    lstrcpynW(d.szInfo, text.c_str(), ARRAYSIZE(d.szInfo));
    d.dwInfoFlags = icon == Info      ? NIIF_INFO
                    : icon == Warning ? NIIF_WARNING
                    : icon == Error   ? NIIF_ERROR
                                      : NIIF_NONE;
    Shell_NotifyIconW(NIM_MODIFY, &d);
    return true;
}

void NotifyIcon::MinimizeToTray(HWND window) {
    remembered_ = window;
    Show();
    if (window) ShowWindow(window, SW_HIDE);
}

void NotifyIcon::Restore(bool hideIcon) {
    if (!remembered_) return;
    HWND window = remembered_;
    remembered_ = nullptr;
    if (hideIcon) Hide();
    ShowWindow(window, SW_RESTORE);
    SetForeground(window);
}

void NotifyIcon::SetForeground(HWND window) {
    if (!window) return;
    SetForegroundWindow(window);
}

void NotifyIcon::onCallback(LPARAM lParam) {
    switch (LOWORD(lParam)) {
        case WM_LBUTTONDBLCLK:
            if (Activate) Activate();
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            if (ContextMenu) ContextMenu();
            break;
        default:
            break;
    }
}

}  // namespace nimbrel::win32
