// The Options window.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

TEST_F(Win32Windows, OptionsShowsTheSettingsAndSavesTheSevenValues) {
    setting(Setting::AutoSend, "1");
    startAndRun();
    std::wstring saveStatus, autoSendCaption;
    bool autoSendEnabledBefore = false, autoSendEnabledAfter = true, disableAccpacChecked = false;
    std::wstring title;
    setModalShownHook([&](HWND hwnd) {
        auto* options = windowObject<frmOptions>(hwnd);
        if (!options) return;
        title = windowText(hwnd);
        disableAccpacChecked =
            SendMessageW(options->checkBox(Setting::DisableACCPAC), BM_GETCHECK, 0, 0) == BST_CHECKED;
        autoSendCaption = windowText(options->checkBox(Setting::AutoSend));
        autoSendEnabledBefore = IsWindowEnabled(options->checkBox(Setting::AutoSend));
        // A click on Disable Email takes AutoSend away.
        SendMessageW(options->checkBox(Setting::DisableEmail), BM_CLICK, 0, 0);
        autoSendEnabledAfter = IsWindowEnabled(options->checkBox(Setting::AutoSend));
        SendMessageW(options->checkBox(Setting::LogTimers), BM_CLICK, 0, 0);
        SetWindowTextW(options->txtEmail(), L"help@example.test");
        SendMessageW(hwnd, WM_COMMAND, frmOptions::kFirstToolbarCommand, 0);  // Save
        saveStatus = options->status();
        SendMessageW(hwnd, WM_COMMAND, frmOptions::kFirstToolbarCommand + 1, 0);  // Close
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Options), 0);
    EXPECT_EQ(title, L"Options");
    EXPECT_TRUE(disableAccpacChecked);
    EXPECT_EQ(autoSendCaption, widen(Describe(Setting::AutoSend).caption));
    EXPECT_TRUE(autoSendEnabledBefore);
    EXPECT_FALSE(autoSendEnabledAfter);
    EXPECT_EQ(saveStatus, L"Options saved!");
    EXPECT_EQ(settingOnDisk(Setting::DisableEmail), "1");
    EXPECT_EQ(settingOnDisk(Setting::EmailTo), "help@example.test");
    EXPECT_EQ(settingOnDisk(Setting::AutoSend), "1");  // kept while it cannot be changed
    EXPECT_EQ(settingOnDisk(Setting::DisableACCPAC), "1");
    EXPECT_EQ(settingOnDisk(Setting::SplashScreen), "0");
    EXPECT_EQ(settingOnDisk(Setting::AutoClose), "0");
    EXPECT_NE(settingOnDisk(Setting::LogTimers), "");
    EXPECT_EQ(topModal(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main().hwnd()));
}

// A greyed box (the value 2 in the file) is shown grey, does not count as checked, and a click checks it.
TEST_F(Win32Windows, OptionsGreyBoxesAreNotCheckedAndAClickChecksThem) {
    setting(Setting::DisableEmail, "2");
    setting(Setting::LogTimers, "2");
    startAndRun();
    LRESULT greyShown = 0, logTimersAfterClick = 0, disableEmailAfterClick = 0;
    bool autoSendEnabledWhileGrey = false, autoSendEnabledAfterClick = true;
    setModalShownHook([&](HWND hwnd) {
        auto* options = windowObject<frmOptions>(hwnd);
        if (!options) return;
        greyShown = SendMessageW(options->checkBox(Setting::DisableEmail), BM_GETCHECK, 0, 0);
        autoSendEnabledWhileGrey = IsWindowEnabled(options->checkBox(Setting::AutoSend));
        SendMessageW(options->checkBox(Setting::LogTimers), BM_CLICK, 0, 0);
        logTimersAfterClick = SendMessageW(options->checkBox(Setting::LogTimers), BM_GETCHECK, 0, 0);
        SendMessageW(options->checkBox(Setting::DisableEmail), BM_CLICK, 0, 0);
        disableEmailAfterClick = SendMessageW(options->checkBox(Setting::DisableEmail), BM_GETCHECK, 0, 0);
        autoSendEnabledAfterClick = IsWindowEnabled(options->checkBox(Setting::AutoSend));
        SendMessageW(hwnd, WM_COMMAND, frmOptions::kFirstToolbarCommand, 0);      // Save
        SendMessageW(hwnd, WM_COMMAND, frmOptions::kFirstToolbarCommand + 1, 0);  // Close
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Options), 0);
    EXPECT_EQ(greyShown, BST_INDETERMINATE);
    EXPECT_TRUE(autoSendEnabledWhileGrey);
    EXPECT_EQ(logTimersAfterClick, BST_CHECKED);
    EXPECT_EQ(disableEmailAfterClick, BST_CHECKED);
    EXPECT_FALSE(autoSendEnabledAfterClick);
    EXPECT_EQ(settingOnDisk(Setting::LogTimers), "1");
    EXPECT_EQ(settingOnDisk(Setting::DisableEmail), "1");
}

TEST_F(Win32Windows, OptionsIsSavedAndClosedFromTheKeyboardAlone) {
    setting(Setting::LogTimers, "0");
    startAndRun();
    std::wstring afterCtrlS, afterToolbarEnter, saveTip, closeTip;
    bool toolbarReached = false, closedByEscape = false;
    setModalShownHook([&](HWND hwnd) {
        auto* options = windowObject<frmOptions>(hwnd);
        if (!options) return;
        saveTip = toolTipOf(hwnd, options->toolbar(), frmOptions::kFirstToolbarCommand);
        closeTip = toolTipOf(hwnd, options->toolbar(), frmOptions::kFirstToolbarCommand + 1);
        // Tab to Log Timers, Space ticks it, Ctrl+S saves.
        EXPECT_TRUE(tabTo(options->checkBox(Setting::LogTimers)));
        press({VK_SPACE});
        press({VK_CONTROL, 'S'});
        pumpUntil([&] { return options->status() == L"Options saved!"; });
        afterCtrlS = options->status();
        options->setStatus("Ready");
        // The toolbar is in the Tab order; Enter on its first button saves as well.
        toolbarReached = tabTo(options->toolbar());
        press({VK_RETURN});
        pumpUntil([&] { return options->status() == L"Options saved!"; });
        afterToolbarEnter = options->status();
        press({VK_ESCAPE});
        closedByEscape = pumpUntil([&] { return !IsWindow(hwnd); });
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Options), 0);
    EXPECT_EQ(afterCtrlS, L"Options saved!");
    EXPECT_TRUE(toolbarReached);
    EXPECT_EQ(afterToolbarEnter, L"Options saved!");
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(settingOnDisk(Setting::LogTimers), "1");
    EXPECT_EQ(saveTip, widen(ToolTipText(OptionsPresenter::kToolbarButtons[0])));
    EXPECT_EQ(saveTip, L"Save (Ctrl+S, Enter)");
    EXPECT_EQ(closeTip, L"Close (Esc)");
    EXPECT_EQ(topModal(), nullptr);
}

}  // namespace
}  // namespace nimbrel::win32
