// The notification-area icon.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        owner = CreateWindowExW(0, L"STATIC", L"tray owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        icon = LoadIconW(nullptr, IDI_APPLICATION);
        user = LoadIconW(nullptr, IDI_WARNING);
    }
    void TearDown() override {
        tray.reset();
        if (IsWindow(owner)) DestroyWindow(owner);
    }
    void make(uint32_t shell = frmNotifyIcon::PackVersion(6, 0, 0),
              uint32_t controls = frmNotifyIcon::PackVersion(6, 10, 0)) {
        frmNotifyIcon::System system;
        system.shellVersion = [shell] { return shell; };
        system.commonControlsVersion = [controls] { return controls; };
        system.trayCall = [this](DWORD message, NOTIFYICONDATAW& record) {
            calls.push_back({message, record});
            return true;
        };
        tray = std::make_unique<frmNotifyIcon>(owner, icon, system);
        tray->Activate = [this] { events += "Activate "; };
        tray->BalloonClick = [this] { events += "BalloonClick "; };
        tray->BalloonDismissed = [this] { events += "BalloonDismissed "; };
        tray->Click = [this] { events += "Click "; };
        tray->ContextMenu = [this] { events += "ContextMenu "; };
    }
    void notify(UINT code) {
        SendMessageW(owner, frmNotifyIcon::kCallbackMessage, WPARAM(owner), LPARAM(code));
    }

    struct Call {
        DWORD message;
        NOTIFYICONDATAW record;
    };
    HWND owner = nullptr;
    HICON icon = nullptr, user = nullptr;
    std::unique_ptr<frmNotifyIcon> tray;
    std::vector<Call> calls;
    std::string events;
};

TEST_F(TrayIcon, TheShellsNotificationsRaiseTheirEventsWhileTheIconIsShown) {
    make();
    notify(WM_LBUTTONDBLCLK);
    EXPECT_EQ(events, "");  // not shown: nobody listens
    tray->Show();
    ASSERT_TRUE(tray->shown());
    struct Case {
        UINT code;
        const char* event;
    };
    for (const Case& c : {Case{WM_LBUTTONDBLCLK, "Activate "}, Case{NIN_SELECT, "Activate "},
                          Case{NIN_KEYSELECT, "Activate "}, Case{NIN_BALLOONUSERCLICK, "BalloonClick "},
                          Case{NIN_BALLOONTIMEOUT, "BalloonDismissed "}, Case{WM_LBUTTONUP, "Click "},
                          Case{WM_RBUTTONUP, "ContextMenu "}, Case{WM_CONTEXTMENU, "ContextMenu "},
                          Case{WM_MOUSEMOVE, ""}, Case{NIN_BALLOONSHOW, ""}, Case{NIN_BALLOONHIDE, ""}}) {
        events.clear();
        notify(c.code);
        EXPECT_EQ(events, c.event) << c.code;
    }
    tray->Hide();
    events.clear();
    notify(WM_LBUTTONUP);
    EXPECT_EQ(events, "");
}

TEST_F(TrayIcon, TheRecordFollowsTheShellsVersion) {
    const std::wstring tip(150, L'x');
    make();
    tray->setToolTip(tip);
    EXPECT_EQ(tray->toolTip().size(), 127u);
    tray->Show();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, DWORD(NIM_ADD));
    EXPECT_EQ(calls[0].record.cbSize, frmNotifyIcon::kRecordV2);
    // The records of the 32-bit shell: 936 bytes wide, 88 the old ANSI one (pointers make them larger
    // in a 64-bit program).
    if (sizeof(void*) == 4) {
        EXPECT_EQ(frmNotifyIcon::kRecordV2, 936u);
        EXPECT_EQ(frmNotifyIcon::kRecordV1, 88u);
    }
    EXPECT_EQ(calls[0].record.uFlags, 23u);
    EXPECT_EQ(calls[0].record.uCallbackMessage, 0x9FFFu);
    EXPECT_EQ(calls[0].record.hWnd, owner);
    EXPECT_EQ(std::wstring(calls[0].record.szTip), tip.substr(0, 127));

    // Before shell 5.0: the ANSI record, 63 characters of tip and no balloons.
    tray.reset();
    calls.clear();
    make(frmNotifyIcon::PackVersion(4, 72, 0));
    tray->setToolTip(tip);
    EXPECT_EQ(tray->toolTip().size(), 63u);
    tray->Show();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].record.cbSize, frmNotifyIcon::kRecordV1);
    EXPECT_EQ(calls[0].record.uFlags, 7u);
    EXPECT_FALSE(tray->BalloonShow(L"Title", L"Text"));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TrayIcon, ABalloonWithTheUserIconShowsItInThatCallOnly) {
    make();
    EXPECT_TRUE(tray->BalloonShow(L"Title", L"Not shown yet", frmNotifyIcon::User, user));
    EXPECT_TRUE(calls.empty());  // nothing is displayed while the icon is not shown
    tray->Show();
    EXPECT_TRUE(tray->BalloonShow(std::wstring(70, L't'), L"The log was sent", frmNotifyIcon::User, user));
    ASSERT_EQ(calls.size(), 2u);
    const NOTIFYICONDATAW& balloon = calls[1].record;
    EXPECT_EQ(calls[1].message, DWORD(NIM_MODIFY));
    EXPECT_EQ(balloon.hIcon, user);
    EXPECT_EQ(balloon.dwInfoFlags, DWORD(frmNotifyIcon::User));
    EXPECT_EQ(std::wstring(balloon.szInfoTitle), std::wstring(63, L't'));
    EXPECT_EQ(std::wstring(balloon.szInfo), L"The log was sent");
    // The tray keeps its own picture, and the record no balloon text.
    EXPECT_EQ(tray->record().hIcon, icon);
    EXPECT_EQ(tray->record().szInfo[0], L'\0');
    tray->BalloonHide();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].record.szInfo[0], L'\0');
}

TEST_F(TrayIcon, AnOldCommonControlsLibraryIsAnErrorOfShow) {
    make(frmNotifyIcon::PackVersion(6, 0, 0), frmNotifyIcon::PackVersion(4, 71, 0));
    try {
        tray->Show();
        FAIL() << "Show went on";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), int32_t(0x8004F000));
        EXPECT_EQ(f.description(), "Requires COMCTL32.DLL 4.72 or later");
    }
    EXPECT_FALSE(tray->shown());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(frmNotifyIcon::PackVersion(4, 72, 0), 69468160u);
    EXPECT_EQ(frmNotifyIcon::PackVersion(5, 0, 0), 83886080u);
    // The system's own library is new enough.
    EXPECT_GE(frmNotifyIcon::LibraryVersion(L"comctl32.dll"), frmNotifyIcon::PackVersion(4, 72, 0));
}

TEST_F(TrayIcon, TheIconGoesWithItsWindowAndRestoreBringsTheWindowBack) {
    make();
    tray->Restore(true);  // nothing remembered: nothing happens
    EXPECT_TRUE(calls.empty());
    ShowWindow(owner, SW_SHOW);
    tray->MinimizeToTray(owner);
    EXPECT_TRUE(tray->shown());
    EXPECT_FALSE(IsWindowVisible(owner));
    tray->Restore(true);
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_FALSE(tray->shown());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, DWORD(NIM_DELETE));
    // Destroyed while shown, without Hide: the icon is deleted all the same.
    tray->Show();
    calls.clear();
    DestroyWindow(owner);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, DWORD(NIM_DELETE));
    EXPECT_FALSE(tray->shown());
}

}  // namespace
}  // namespace nimbrel::win32
