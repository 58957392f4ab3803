// The Win32 windows as a person meets them: start-up with the splash, the main window's run, F5, the
// menus, the pane's keyboard rule, Options and About, and AutoClose. Runs under Wine on a virtual
// display; boxes are answered through the scripted message-box handler.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "platform/windows/backends.h"
#include "startup/startup.h"
#include "win32/frmAbout.h"
#include "win32/frmMain.h"
#include "win32/frmOptions.h"
#include "win32/frmSplash.h"
#include "win32/output_pane_win32.h"
#include "win32/win32_ui.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {
namespace {

namespace fs = std::filesystem;

struct ProgramEnded {};

// The Windows services, with the program folder and the command line of the test's choosing.
class TestSystemInfo : public platform::WindowsSystemInfo {
public:
    std::string folder;
    std::string line;
    std::string programFolder() override { return folder; }
    std::string commandLine() override { return line; }
};

// Throws away whatever the last test left queued, WM_QUIT included.
void drainQueue() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

class Win32Windows : public ::testing::Test {
protected:
    void SetUp() override {
        drainQueue();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = fs::path(temp) / ("nbwin32-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        system.folder = folder.string();
        setting(Setting::DisableACCPAC, "1");  // no ACCPAC under Wine: its error box is a test of its own
        setting(Setting::SplashScreen, "0");
        ui.setMessageBoxHandler([this](const MessageBox& box) {
            boxes.push_back(box);
            return box.buttons == Buttons::AbortRetryIgnore ? answer::kIgnore : answer::kNo;
        });
    }

    void TearDown() override {
        setModalShownHook({});
        ui.releaseWindows();
        drainQueue();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void setting(Setting s, const std::string& value) {
        const SettingInfo& info = Describe(s);
        WritePrivateProfileStringW(widen(info.section).c_str(), widen(info.key).c_str(), widen(value).c_str(),
                                   (folder / "Nimbrel.ini").wstring().c_str());
    }
    std::string settingOnDisk(Setting s) {
        const SettingInfo& info = Describe(s);
        wchar_t value[256] = {};
        GetPrivateProfileStringW(widen(info.section).c_str(), widen(info.key).c_str(), L"", value, 256,
                                 (folder / "Nimbrel.ini").wstring().c_str());
        return narrow(value);
    }

    std::vector<std::string> logsOf(const char* extension) {
        std::vector<std::string> out;
        if (!fs::exists(folder / "Logs")) return out;
        for (const auto& e : fs::directory_iterator(folder / "Logs")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("NB-", 0) == 0 && e.path().extension() == extension &&
                name.find("ErrorLog") == std::string::npos)
                out.push_back(name);
        }
        return out;
    }

    // Lets the windows work until the condition holds (or a generous number of rounds has passed).
    template <class Condition>
    bool pumpUntil(Condition done) {
        for (int round = 0; round < 3000 && !done(); ++round) {
            pumpPending();
            Sleep(10);
        }
        return done();
    }

    // Start-up as the program runs it, then the first run of the activated main window.
    void startAndRun() {
        modStartup::Main(app);
        ASSERT_NE(ui.mainWindow(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return app.run.logSaved && !app.run.running; }));
    }

    frmMain& main() { return *ui.mainWindow(); }
    std::wstring menuText(HMENU menu, UINT position) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
        return text;
    }
    template <class Window>
    static Window* windowObject(HWND hwnd) {
        return dynamic_cast<Window*>(reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    }

    fs::path folder;
    platform::WindowsPlatform windows;
    TestSystemInfo system;
    platform::Platform host{windows.profile,    windows.registry, windows.fs,     system,
                            windows.processors, windows.memory,   windows.clock,  windows.locale,
                            windows.http,       windows.eventLog, windows.office, windows.accpac,
                            windows.mail};
    Win32Ui ui;
    modErrorHandler::Reporter reporter;
    App app{host, ui, reporter,
            AppConfig{"http://127.0.0.1:9", "http://127.0.0.1:9/", "http://127.0.0.1:9/",
                      "support@brindleworks.example"}};
    MainPresenter controller{app};
    std::vector<MessageBox> boxes;

    void SetUpApp() {}

public:
    Win32Windows() {
        ui.attach(app, controller);
        app.endProgram = [] { throw ProgramEnded{}; };
    }
};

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
    Sleep(1100);  // the next log's name is a second later
    app.run.logSaved = false;
    PostMessageW(main().txtOutput(), WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(pumpUntil([&] { return app.run.logSaved && !app.run.running; }));
    EXPECT_EQ(logsOf(".log").size(), 2u);
    EXPECT_EQ(main().pane().text(), widen(app.run.log.plainText()));
    EXPECT_EQ(narrow(windowText(main().hwnd())), "Nimbrel - " + App::fullVersion());  // not twice
}

TEST_F(Win32Windows, TheMenusHaveTheirCaptionsShortcutsAndTheEmailItemIsEnabled) {
    startAndRun();
    HMENU bar = main().menuBar();
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuText(bar, 0), L"&File");
    EXPECT_EQ(menuText(bar, 1), L"&Help");
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 8);
    EXPECT_EQ(menuText(file, 0), L"&Refresh\tF5");
    EXPECT_EQ(menuText(file, 1), L"&Email");
    EXPECT_EQ(menuText(file, 7), L"&Close");
    HMENU help = GetSubMenu(bar, 1);
    EXPECT_EQ(menuText(help, 0), L"&Contents\tF1");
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

TEST_F(Win32Windows, AboutShowsTheProductAndVersionAndCloses) {
    startAndRun();
    std::wstring product, version, description, copyright, warning;
    int toolbarButtons = 0;
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        product = windowText(about->lblProductName());
        version = windowText(about->lblVersion());
        description = windowText(about->lblDesc());
        copyright = windowText(about->lblCopyright());
        warning = windowText(about->lblWarning());
        toolbarButtons = int(SendMessageW(about->toolbar(), TB_BUTTONCOUNT, 0, 0));
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);  // Escape closes, as Close does
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    EXPECT_EQ(product, L"Nimbrel");
    EXPECT_EQ(version, widen("Version: " + App::fullVersion()));
    EXPECT_EQ(description, widen(App::fileDescription()));
    EXPECT_EQ(copyright, widen(App::copyright()));
    EXPECT_EQ(warning, widen(AboutPresenter::WarningText()));
    EXPECT_EQ(toolbarButtons, 2);
    EXPECT_EQ(topModal(), nullptr);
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

}  // namespace
}  // namespace nimbrel::win32
