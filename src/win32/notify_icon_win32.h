#pragma once
// The tray icon on Shell_NotifyIconW: one icon with its tooltip, balloon messages, the area's
// notifications handed to the owner window, and hiding a window into the tray and back.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <functional>
#include <string>

namespace nimbrel::win32 {

class NotifyIcon {
public:
    // The message the tray sends to the owner window.
    static constexpr UINT kCallbackMessage = WM_APP + 20;
    enum BalloonIcon { None = 0, Info = 1, Warning = 2, Error = 3, User = 4 };

    NotifyIcon(HWND owner, HICON icon);
    ~NotifyIcon();

    void setToolTip(const std::wstring& text);
    const std::wstring& toolTip() const { return tip_; }
    bool shown() const { return shown_; }
    void Show();
    void Hide();
    // Shows nothing while the icon is not shown; true: balloons are supported.
    bool BalloonShow(const std::wstring& title, const std::wstring& text, int icon = None);
    void MinimizeToTray(HWND window);
    void Restore(bool hideIcon = false);
    void SetForeground(HWND window);

    // The owner window's handler of kCallbackMessage: double click activates, right click asks for the
    // context menu.
    void onCallback(LPARAM lParam);
    std::function<void()> Activate;
    std::function<void()> ContextMenu;

private:
    NOTIFYICONDATAW data(UINT flags) const;

    HWND owner_;
    HICON icon_;
    std::wstring tip_;
    bool shown_ = false;
    HWND remembered_ = nullptr;
};

}  // namespace nimbrel::win32
