#include "win32/notify_icon_win32.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <string>

#include "platform/failure.h"

namespace nimbrel::win32 {

namespace {
constexpr UINT_PTR kSubclassId = 0x4E49;                                // one subclass per owner window
constexpr UINT kFlagsV2 = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;  // 23
constexpr UINT kFlagsV1 = NIF_MESSAGE | NIF_ICON | NIF_TIP;             // 7
constexpr size_t kTipV2 = 127, kTipV1 = 63;

void copyCut(wchar_t* field, size_t fieldSize, const std::wstring& text) {
    lstrcpynW(field, text.c_str(), int(fieldSize));
}
}  // namespace

uint32_t NotifyIcon::LibraryVersion(const wchar_t* dll) {
    HMODULE module = LoadLibraryW(dll);
    if (!module) return 0;
    uint32_t packed = 0;
    auto get =
        reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;  // 20 bytes
    if (get && SUCCEEDED(get(&info)))
        packed = PackVersion(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
    FreeLibrary(module);
    return packed;
}

bool NotifyIcon::CallShell(DWORD message, NOTIFYICONDATAW& record) {
    if (record.cbSize != kRecordV1) return Shell_NotifyIconW(message, &record) != FALSE;
    // The old shell takes the ANSI record, its tip in the ANSI code page.
    NOTIFYICONDATAA a{};
    a.cbSize = kRecordV1;
    a.hWnd = record.hWnd;
    a.uID = record.uID;
    a.uFlags = record.uFlags;
    a.uCallbackMessage = record.uCallbackMessage;
    a.hIcon = record.hIcon;
    WideCharToMultiByte(CP_ACP, 0, record.szTip, -1, a.szTip, int(kTipV1 + 1), nullptr, nullptr);
    a.szTip[kTipV1] = '\0';
    return Shell_NotifyIconA(message, &a) != FALSE;
}

NotifyIcon::NotifyIcon(HWND owner, HICON icon, System system)
    : owner_(owner), icon_(icon), system_(std::move(system)) {
    const bool wide = system_.shellVersion() >= PackVersion(5, 0, 0);
    record_.cbSize = wide ? kRecordV2 : kRecordV1;
    record_.hWnd = owner_;
    record_.uID = UINT(UINT_PTR(owner_));
    record_.uFlags = wide ? kFlagsV2 : kFlagsV1;
    record_.uCallbackMessage = kCallbackMessage;
    record_.hIcon = icon_;
}

NotifyIcon::~NotifyIcon() { Hide(); }

bool NotifyIcon::tray(DWORD message) { return system_.trayCall(message, record_); }

void NotifyIcon::setIcon(HICON icon) {
    icon_ = icon;
    record_.hIcon = icon;
    if (shown_) tray(NIM_MODIFY);
}

void NotifyIcon::setToolTip(const std::wstring& text) {
    tip_ = text.substr(0, recordSize() == kRecordV2 ? kTipV2 : kTipV1);
    if (shown_) {
        copyCut(record_.szTip, ARRAYSIZE(record_.szTip), tip_);
        tray(NIM_MODIFY);
    }
}

void NotifyIcon::Show() {
    if (system_.commonControlsVersion() < PackVersion(4, 72, 0))
        platform::raise(kOldCommonControls, kOldCommonControlsText);
    if (!subclassed_)
        subclassed_ = SetWindowSubclass(owner_, SubclassProc, kSubclassId, DWORD_PTR(this)) != FALSE;
    record_.hIcon = icon_;
    copyCut(record_.szTip, ARRAYSIZE(record_.szTip), tip_);
    tray(NIM_ADD);
    // The flag follows the calls made: a tray that is not there (no shell) fails them all alike.
    shown_ = true;
}

void NotifyIcon::unsubclass() {
    if (subclassed_) RemoveWindowSubclass(owner_, SubclassProc, kSubclassId);
    subclassed_ = false;
}

void NotifyIcon::Hide() {
    if (!shown_) return;
    tray(NIM_DELETE);
    unsubclass();
    shown_ = false;
}

bool NotifyIcon::BalloonShow(const std::wstring& title, const std::wstring& text, int icon, HICON userIcon) {
    if (recordSize() != kRecordV2) return false;
    if (!shown_) return true;
    copyCut(record_.szInfoTitle, ARRAYSIZE(record_.szInfoTitle), title.substr(0, 63));
    copyCut(record_.szInfo, ARRAYSIZE(record_.szInfo), text.substr(0, 255));
    record_.dwInfoFlags = DWORD(icon);
    if (icon == User) record_.hIcon = userIcon;
    tray(NIM_MODIFY);
    // The tray keeps its own picture; the record keeps no balloon text for the next call.
    record_.hIcon = icon_;
    record_.szInfo[0] = L'\0';
    return true;
}

void NotifyIcon::BalloonHide() {
    if (recordSize() != kRecordV2 || !shown_) return;
    record_.szInfo[0] = L'\0';
    tray(NIM_MODIFY);
}

void NotifyIcon::MinimizeToTray(HWND window) {
    remembered_ = window;
    Show();
    if (window) ShowWindow(window, SW_HIDE);
}

void NotifyIcon::Restore(bool hideIcon) {
    if (!remembered_) return;
    HWND window = remembered_;
    if (hideIcon) Hide();
    ShowWindow(window, SW_RESTORE);
    SetForeground(window);
    ShowWindow(window, SW_SHOW);
    remembered_ = nullptr;
}

void NotifyIcon::SetForeground(HWND window) {
    if (window) SetForegroundWindow(window);
}

void NotifyIcon::onCallback(LPARAM lParam) {
    auto raise = [](const std::function<void()>& event) {
        if (event) event();
    };
    switch (LOWORD(lParam)) {
        case WM_LBUTTONDBLCLK:
        case NIN_SELECT:
        case NIN_KEYSELECT:
            raise(Activate);
            break;
        case NIN_BALLOONUSERCLICK:
            raise(BalloonClick);
            break;
        case NIN_BALLOONTIMEOUT:
            raise(BalloonDismissed);
            break;
        case WM_LBUTTONUP:
            raise(Click);
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            raise(ContextMenu);
            break;
        default:  // mouse moves, the balloon shown or hidden...
            break;
    }
}

LRESULT CALLBACK NotifyIcon::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
    auto* self = reinterpret_cast<NotifyIcon*>(data);
    if (msg == kCallbackMessage) {
        self->onCallback(lParam);
        return 0;
    }
    if (msg == WM_NCDESTROY || msg == 0x90 /* WM_UAHDESTROYWINDOW */) {
        // The window goes: its icon goes with it, whether Hide was called or not.
        if (self->shown_) self->tray(NIM_DELETE);
        self->shown_ = false;
        self->unsubclass();
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
