// The main window: start-up with the splash, the run, F5, the menus, the pane's keyboard rule, the status
// panels, the tray and AutoClose.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

TEST_F(Win32Windows, StartupShowsTheSplashWithTheVersionThenTheMainWindowWritesTheLog) {
    setting(Setting::SplashScreen, "1");
    std::wstring splashVersion;
    bool timerStarted = false;
    setModalShownHook([&](HWND hwnd) {
        if (auto* splash = windowObject<frmSplash>(hwnd)) {
            splashVersion = splash->versionText();
            timerStarted = splash->timerRunning();
            // A typed key closes it.
            PostMessageW(hwnd, WM_KEYDOWN, 'X', 0);
            PostMessageW(hwnd, WM_CHAR, 'x', 0);
        }
    });
    startAndRun();
    EXPECT_EQ(splashVersion, widen("Version " + App::fullVersion()));
    EXPECT_TRUE(timerStarted);
    EXPECT_EQ(narrow(windowText(main().hwnd())), "Nimbrel - " + App::fullVersion());
    EXPECT_EQ(logsOf(".log").size(), 1u);
    EXPECT_EQ(logsOf(".rtf").size(), 1u);
    // The pane shows the document as the run wrote it, and the status bar is back to Ready.
    std::wstring expected = widen(app.run.log.plainText());
    EXPECT_EQ(main().pane().text(), expected);
    EXPECT_NE(expected.find(L"Session Log"), std::wstring::npos);
    EXPECT_TRUE(IsWindowVisible(main().txtOutput()));
    EXPECT_FALSE(IsWindowVisible(main().picture1()));
    EXPECT_EQ(main().status(), L"Ready");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(Win32Windows, F5WritesASecondLog) {
    startAndRun();
    const std::string first = app.run.log.plainText();
    // No log before the first: the status bar has its one panel.
    EXPECT_EQ(SendMessageW(main().statusBar(), SB_GETPARTS, 0, 0), 1);
    EXPECT_EQ(main().changesStatus(), L"");
    Sleep(1100);  // the next log's name is a second later
    app.run.logSaved = false;
    PostMessageW(main().txtOutput(), WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(pumpUntil([&] { return app.run.logSaved && !app.run.running; }));
    EXPECT_EQ(logsOf(".log").size(), 2u);
    EXPECT_EQ(main().pane().text(), widen(app.run.log.plainText()));
    EXPECT_EQ(narrow(windowText(main().hwnd())), "Nimbrel - " + App::fullVersion());  // not twice
    // The second run is compared with the first: the second panel says by how many rows it differs,
    // beside Ready, and lies inside the window.
    const std::wstring changes = main().changesStatus();
    EXPECT_NE(changes.find(L" since the last log"), std::wstring::npos) << narrow(changes);
    EXPECT_EQ(main().status(), L"Ready");
    RECT second{}, bar{};
    SendMessageW(main().statusBar(), SB_GETRECT, 1, LPARAM(&second));
    GetClientRect(main().statusBar(), &bar);
    EXPECT_GT(second.left, bar.right / 3);
    EXPECT_LE(second.right, bar.right);
}

TEST_F(Win32Windows, TheMenusHaveTheirCaptionsShortcutsAndTheEmailItemIsEnabled) {
    startAndRun();
    HMENU bar = main().menuBar();
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuText(bar, 0), L"&File");
    EXPECT_EQ(menuText(bar, 1), L"&Help");
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 9);
    // The shortcut stands apart from the caption even where that caption is the menu's widest.
    EXPECT_EQ(menuText(file, 0), L"&Refresh\t  F5");
    EXPECT_EQ(menuText(file, 1), L"&Email");
    EXPECT_EQ(menuText(file, 8), L"&Close");
    HMENU help = GetSubMenu(bar, 1);
    EXPECT_EQ(menuText(help, 0), L"&Contents\t  F1");
    EXPECT_EQ(menuText(help, 4), L"Check for &Updates");
    EXPECT_EQ(GetMenuState(bar, UINT(MainCommand::Email), MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The System menu is not in the bar.
    EXPECT_EQ(menuText(main().systemMenu(), 0), L"&Restore");
    EXPECT_EQ(menuText(main().systemMenu(), 2), L"&Close");
}

TEST_F(Win32Windows, TheWindowHasTheDesignSizeAndThePaneItsPlace) {
    startAndRun();
    const int dpi = dpiOf(main().hwnd());
    RECT pic{}, window{}, pane{};
    GetWindowRect(main().picture1(), &pic);
    GetWindowRect(main().hwnd(), &window);
    GetWindowRect(main().txtOutput(), &pane);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const MainLayout l =
        LayoutMainWindow(pixelsToTwips(pic.right - pic.left, dpi), pixelsToTwips(pic.bottom - pic.top, dpi),
                         pixelsToTwips(screen.right, dpi), pixelsToTwips(screen.bottom, dpi));
    EXPECT_EQ(window.right - window.left, twipsToPixels(l.window.width, dpi));
    EXPECT_EQ(window.bottom - window.top, twipsToPixels(l.window.height, dpi));
    EXPECT_EQ(pane.right - pane.left, twipsToPixels(l.pane.width, dpi));
    EXPECT_EQ(pane.bottom - pane.top, twipsToPixels(l.pane.height, dpi));
}

TEST_F(Win32Windows, ThePaneSwallowsCopyWhileCtrlIsHeld) {
    startAndRun();
    HWND pane = main().txtOutput();
    SendMessageW(pane, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(controller.ctrlHeld());
    SendMessageW(pane, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_FALSE(controller.ctrlHeld());
}

TEST_F(Win32Windows, TheSecondStatusPanelIsHiddenUntilThereIsSomethingToSay) {
    startAndRun();
    ui.setChangesStatus("3 changes since the last log");
    EXPECT_EQ(SendMessageW(main().statusBar(), SB_GETPARTS, 0, 0), 2);
    EXPECT_EQ(main().changesStatus(), L"3 changes since the last log");
    EXPECT_EQ(main().status(), L"Ready");
    ui.setChangesStatus("");
    EXPECT_EQ(SendMessageW(main().statusBar(), SB_GETPARTS, 0, 0), 1);
    EXPECT_EQ(main().status(), L"Ready");
}

// The tray icon with the shell replaced by a recorder: the calls it makes and the events the shell's
// notifications raise.

TEST_F(Win32Windows, TheMainWindowHiddenInTheTrayComesBackWithTheIconsActivate) {
    startAndRun();
    frmNotifyIcon& tray = main().notifyIcon();
    for (UINT code : {UINT(WM_LBUTTONDBLCLK), UINT(NIN_SELECT), UINT(NIN_KEYSELECT)}) {
        tray.MinimizeToTray(main().hwnd());
        ASSERT_FALSE(IsWindowVisible(main().hwnd()));
        // A click or the balloon's events leave it in the tray.
        for (UINT other : {UINT(WM_LBUTTONUP), UINT(NIN_BALLOONUSERCLICK), UINT(NIN_BALLOONTIMEOUT)})
            SendMessageW(main().hwnd(), frmNotifyIcon::kCallbackMessage, 0, LPARAM(other));
        EXPECT_FALSE(IsWindowVisible(main().hwnd()));
        SendMessageW(main().hwnd(), frmNotifyIcon::kCallbackMessage, 0, LPARAM(code));
        EXPECT_TRUE(IsWindowVisible(main().hwnd())) << code;
        EXPECT_FALSE(tray.shown()) << code;
    }
}

TEST_F(Win32Windows, WithAutoCloseTheProgramEndsByItselfAfterTheRun) {
    setting(Setting::AutoClose, "1");
    modStartup::Main(app);
    ASSERT_TRUE(pumpUntil([&] { return !ui.anyWindowOpen(); }));
    EXPECT_EQ(logsOf(".log").size(), 1u);
}

TEST_F(Win32Windows, AnErrorOfTheRunIsAskedThroughTheBoxAndTheRunGoesOn) {
    setting(Setting::DisableACCPAC, "0");  // ACCPAC's classes are not registered under Wine
    startAndRun();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().buttons, Buttons::AbortRetryIgnore);
    EXPECT_EQ(logsOf(".log").size(), 1u);
}

// The Email Preview window, over the main window after a run, with a mail client that keeps what it is
// given and a computer name that only the run's log can have shown.

}  // namespace
}  // namespace nimbrel::win32
