#pragma once
// The tray icon on Shell_NotifyIcon: one icon with its tooltip, balloon messages, the area's
// notifications turned into events, and hiding a window into the tray and back. While the icon is shown
// the owner window is subclassed, so the shell's callback reaches the control and the icon goes with the
// window.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>

namespace nimbrel::win32 {

class NotifyIcon {
public:
    // The message the tray sends to the owner window.
    static constexpr UINT kCallbackMessage = 0x9FFF;
    enum BalloonIcon { None = 0, Info = 1, Warning = 2, Error = 3, User = 4 };
    // The shells' record sizes: the wide version-2 record (shell 5.0 on), the ANSI version-1 one before.
    static constexpr DWORD kRecordV2 = NOTIFYICONDATAW_V2_SIZE;
    static constexpr DWORD kRecordV1 = NOTIFYICONDATAA_V1_SIZE;
    // The error Show raises on a common-controls library too old to subclass.
    static constexpr int32_t kOldCommonControls = int32_t(0x8004F000);
    static constexpr const char* kOldCommonControlsText = "Requires COMCTL32.DLL 4.72 or later";

    // A library's version packed as the control compares it.
    static constexpr uint32_t PackVersion(uint32_t major, uint32_t minor, uint32_t build) {
        return major * 16777216u + minor * 32768u + build;
    }
    // The packed version of a system library (0 when it tells none).
    static uint32_t LibraryVersion(const wchar_t* dll);

    // What the control asks of the system; tests put their own in.
    struct System {
        std::function<uint32_t()> shellVersion = [] { return LibraryVersion(L"shell32.dll"); };
        std::function<uint32_t()> commonControlsVersion = [] { return LibraryVersion(L"comctl32.dll"); };
        // One tray call (NIM_ADD, NIM_MODIFY, NIM_DELETE) with the record; its cbSize tells which record.
        std::function<bool(DWORD, NOTIFYICONDATAW&)> trayCall = CallShell;
    };

    NotifyIcon(HWND owner, HICON icon) : NotifyIcon(owner, icon, System{}) {}
    NotifyIcon(HWND owner, HICON icon, System system);
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    void setIcon(HICON icon);
    // Stored cut to what the record holds: 127 characters (63 with the version-1 record).
    void setToolTip(const std::wstring& text);
    const std::wstring& toolTip() const { return tip_; }
    bool shown() const { return shown_; }
    DWORD recordSize() const { return record_.cbSize; }
    const NOTIFYICONDATAW& record() const { return record_; }
    // Adds the icon; throws a Failure (kOldCommonControls) when the owner cannot be subclassed.
    void Show();
    void Hide();
    // False where the shell has no balloons (version-1 record); true otherwise, also while the icon is
    // not shown (then nothing is displayed). A User balloon shows userIcon in that one call.
    bool BalloonShow(const std::wstring& title, const std::wstring& text, int icon = None,
                     HICON userIcon = nullptr);
    void BalloonHide();
    void MinimizeToTray(HWND window);
    void Restore(bool hideIcon = false);
    void SetForeground(HWND window);

    // The events of the shell's notifications (the callback's lParam).
    void onCallback(LPARAM lParam);
    std::function<void()> Activate;          // double click, NIN_SELECT, NIN_KEYSELECT
    std::function<void()> BalloonClick;      // NIN_BALLOONUSERCLICK
    std::function<void()> BalloonDismissed;  // NIN_BALLOONTIMEOUT
    std::function<void()> Click;             // left button up
    std::function<void()> ContextMenu;       // right button up, the context-menu key

private:
    static bool CallShell(DWORD message, NOTIFYICONDATAW& record);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    bool tray(DWORD message);
    void unsubclass();

    HWND owner_;
    HICON icon_;
    System system_;
    NOTIFYICONDATAW record_{};
    std::wstring tip_;
    bool shown_ = false;
    bool subclassed_ = false;
    HWND remembered_ = nullptr;
};

}  // namespace nimbrel::win32
