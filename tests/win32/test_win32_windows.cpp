// The Win32 windows as a person meets them: start-up with the splash, the main window's run, F5, the
// menus, the pane's keyboard rule, Options and About, the logs list with its viewers, and AutoClose. Runs
// under Wine on a virtual display; boxes are answered through the scripted message-box handler.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_config.h"
#include "core/log_files.h"
#include "core/settings.h"
#include "core/toolbar_keys.h"
#include "diagnostics/error_reporter.h"
#include "email/email.h"
#include "email/email_preview.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "route_server.h"
#include "startup/startup.h"
#include "win32/frmAbout.h"
#include "win32/frmCompare.h"
#include "win32/frmEmailPreview.h"
#include "win32/frmLogDetails.h"
#include "win32/frmLogs.h"
#include "win32/frmMain.h"
#include "win32/frmNotifyIcon.h"
#include "win32/frmOptions.h"
#include "win32/frmSession.h"
#include "win32/frmSplash.h"
#include "win32/frmUpdates.h"
#include "win32/output_pane_win32.h"
#include "win32/resources.h"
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
    std::string computer;  // the workstation's own name when empty
    std::string programFolder() override { return folder; }
    std::string commandLine() override { return line; }
    std::string computerName() override {
        return computer.empty() ? platform::WindowsSystemInfo::computerName() : computer;
    }
};

// The Windows file system, but a file shown in Explorer is only recorded: no Explorer starts in a test.
class TestFileSystem : public platform::WindowsFileSystem {
public:
    std::vector<std::string> shownInFileManager;
    bool fileManagerOpens = true;
    bool showInFileManager(const std::string& path) override {
        shownInFileManager.push_back(path);
        return fileManagerOpens;
    }
};

// Outlook, or (once a test asks for it) a mail client that keeps each message it is given.
class TestMail : public platform::Mail {
public:
    explicit TestMail(platform::Mail& real) : real_(real) {}
    bool recording = false;
    std::vector<platform::MailMessage> sent;
    std::function<void()> onSend;  // called as each message is sent
    bool usesOutlook(const platform::MailServer& server) override {
        return !recording && real_.usesOutlook(server);
    }
    bool available(const platform::MailServer& server) override {
        return recording || real_.available(server);
    }
    platform::MailResult send(const platform::MailServer& server, const platform::MailMessage& message,
                              const platform::MailOptions& options) override {
        if (!recording) return real_.send(server, message, options);
        if (onSend) onSend();
        sent.push_back(message);
        return {};
    }

private:
    platform::Mail& real_;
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
    bool pumpUntil(Condition done, int rounds = 3000) {
        for (int round = 0; round < rounds && !done(); ++round) {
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
    TestMail mail{windows.mail};
    TestFileSystem files;
    platform::Platform host{windows.profile,
                            windows.registry,
                            files,
                            system,
                            windows.processors,
                            windows.memory,
                            windows.clock,
                            windows.locale,
                            windows.http,
                            windows.eventLog,
                            windows.office,
                            windows.accpac,
                            mail};
    Win32Ui ui;
    modErrorHandler::Reporter reporter;
    App app{host, ui, reporter,
            AppConfig{"http://127.0.0.1:9", "http://127.0.0.1:9/", "http://127.0.0.1:9/",
                      "support@brindleworks.example"}};
    MainPresenter controller{app};
    std::vector<MessageBox> boxes;

    // A saved log of the given name and text in the Logs folder.
    fs::path savedLog(const std::string& name, const std::string& text) {
        fs::create_directories(folder / "Logs");
        std::ofstream out(folder / "Logs" / name, std::ios::binary);
        out << text;
        return folder / "Logs" / name;
    }
    // The saved logs' full paths as the list must show them: newest (greatest name) first.
    std::vector<std::string> savedLogsNewestFirst() {
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const auto& e : fs::directory_iterator(folder / "Logs")) {
            const std::string name = e.path().filename().string();
            if (!IsSavedLogName(name)) continue;
            std::string key = e.path().string();
            for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
            keyed.emplace_back(key, e.path().string());
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (auto& k : keyed) out.push_back(k.second);
        return out;
    }
    static std::wstring cellText(HWND list, int row, int column) {
        wchar_t text[1024] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
        return text;
    }
    // What a person does with the logs list, run while it is on the screen; the list opens from the menu.
    // The windows it opens in turn are met by windowOverList.
    void withLogsList(const std::function<void(frmLogs&)>& act) {
        bool shown = false;
        setModalShownHook([&](HWND hwnd) {
            if (auto* logs = windowObject<frmLogs>(hwnd); logs && !shown) {
                shown = true;
                act(*logs);
                if (IsWindow(hwnd)) SendMessageW(hwnd, WM_COMMAND, frmLogs::commandOf("Close"), 0);
            } else if (windowOverList) {
                windowOverList(hwnd);
            }
        });
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Logs), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(topModal(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(main().hwnd()));
    }
    std::function<void(HWND)> windowOverList;
    static std::wstring withoutCr(std::wstring text) {
        text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
        return text;
    }
    // A person's key chord, modifiers first, through the system's input queue: the keys reach whatever
    // window has the keyboard, through the pump's accelerators and dialog keys.
    static void press(std::initializer_list<WORD> chord) {
        std::vector<INPUT> in;
        for (WORD vk : chord) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = vk;
            in.push_back(i);
        }
        for (auto it = chord.end(); it != chord.begin();) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = *--it;
            i.ki.dwFlags = KEYEVENTF_KEYUP;
            in.push_back(i);
        }
        SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
    }
    // Tab until the keyboard is on the control (at most a round of the window's controls).
    bool tabTo(HWND control) {
        for (int i = 0; i < 16 && GetFocus() != control; ++i) {
            press({VK_TAB});
            pumpUntil([&] { return false; }, 5);
        }
        return GetFocus() == control;
    }
    // The tool tip a window's toolbar shows for a command, as the tool tip control asks its owner.
    static std::wstring toolTipOf(HWND window, HWND toolbar, int command) {
        NMTTDISPINFOW info{};
        info.hdr = {toolbar, UINT_PTR(command), UINT(TTN_GETDISPINFOW)};
        SendMessageW(window, WM_NOTIFY, 0, LPARAM(&info));
        return info.lpszText ? info.lpszText : info.szText;
    }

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
        // The details stand in one frame, the warning in another below it.
        auto rectOf = [](HWND w) {
            RECT r{};
            GetWindowRect(w, &r);
            return r;
        };
        auto within = [](const RECT& in, const RECT& out) {
            return in.left > out.left && in.top > out.top && in.right < out.right && in.bottom < out.bottom;
        };
        ASSERT_NE(about->fraDetails(), nullptr);
        ASSERT_NE(about->fraWarning(), nullptr);
        for (HWND l :
             {about->lblProductName(), about->lblVersion(), about->lblDesc(), about->lblCopyright()}) {
            EXPECT_TRUE(within(rectOf(l), rectOf(about->fraDetails())));
            EXPECT_FALSE(within(rectOf(l), rectOf(about->fraWarning())));
        }
        EXPECT_TRUE(within(rectOf(about->lblWarning()), rectOf(about->fraWarning())));
        EXPECT_LE(rectOf(about->fraDetails()).bottom, rectOf(about->fraWarning()).top);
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

// An icon's colour pixels (blue, green, red, alpha; top row first).
std::vector<uint32_t> pixelsOf(HICON icon, int& size) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    size = bm.bmWidth;
    std::vector<uint32_t> pixels(size_t(size) * size);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, UINT(size), pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// The picture at the DPI's size, made from the 256-pixel image cleanly: every opaque pixel's colour lies
// within the colours of the part of the 256 image it covers (no streak of a colour not there).
TEST_F(Win32Windows, AboutsPictureIsScaledFromTheLargestImageWithoutStreaks) {
    startAndRun();
    int wanted = 0, size = 0, largestSize = 0;
    std::vector<uint32_t> shown;
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        wanted = scaled(96, dpiOf(hwnd));
        shown = pixelsOf(HICON(SendMessageW(about->imgPicture(), STM_GETICON, 0, 0)), size);
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    HICON largestIcon =
        HICON(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_NIMBREL), IMAGE_ICON, 256, 256, 0));
    const std::vector<uint32_t> largest = pixelsOf(largestIcon, largestSize);
    DestroyIcon(largestIcon);
    ASSERT_EQ(largestSize, 256);
    ASSERT_EQ(size, wanted);
    int outside = 0, opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t p = shown[size_t(y) * size + size_t(x)];
            if ((p >> 24) != 255) continue;  // the rounded corners' edge blends with the background
            ++opaque;
            const int x0 = x * 256 / size, x1 = ((x + 1) * 256 + size - 1) / size;
            const int y0 = y * 256 / size, y1 = ((y + 1) * 256 + size - 1) / size;
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const int v = int((largest[size_t(sy) * 256 + size_t(sx)] >> (8 * c)) & 0xFF);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = int((p >> (8 * c)) & 0xFF);
                if (v < low - 2 || v > high + 2) {
                    ++outside;
                    break;
                }
            }
        }
    }
    EXPECT_GT(opaque, size * size / 2);
    EXPECT_EQ(outside, 0) << "of " << opaque << " opaque pixels at " << size << " px";
}

// Website opens the address through the shell, maximised: here the address is a program that writes the
// show command it was started with.
TEST_F(Win32Windows, AboutsWebsiteOpensTheAddressMaximised) {
    std::string probe = "Z:" NIMBREL_TEST_SHOW_PROBE;
    std::replace(probe.begin(), probe.end(), '/', '\\');
    const fs::path copy = folder / "website.exe";
    fs::copy_file(fs::path(probe), copy);
    startAndRun();
    app.config.vendorUrl = copy.string();
    setModalShownHook([&](HWND hwnd) {
        auto* about = windowObject<frmAbout>(hwnd);
        if (!about) return;
        about->Toolbar_ButtonClick("Website");
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
    const fs::path written = folder / "website.exe.txt";
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(written) && fs::file_size(written) > 0; }, 1000));
    std::ifstream in(written);
    int show = -2;
    in >> show;
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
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

TEST_F(Win32Windows, TheLogsListWorksFromTheKeyboardAlone) {
    const fs::path newest = savedLog("NB-20991231-235959.log", "Session Log\r\nnewest\r\n");
    startAndRun();
    std::vector<std::wstring> opened;  // the titles of the windows the keys opened, in order
    bool toolbarReached = false;
    std::wstring openTip, currentTip;
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            opened.push_back(windowText(hwnd));
            // Enter closes a viewer, as Escape does.
            press({VK_RETURN});
        };
        openTip = toolTipOf(logs.hwnd(), logs.toolbar(), frmLogs::commandOf("Open"));
        currentTip = toolTipOf(logs.hwnd(), logs.toolbar(), frmLogs::commandOf("Current"));
        EXPECT_EQ(GetFocus(), logs.grdLogs());
        press({VK_RETURN});  // opens the chosen (newest) log
        pumpUntil([&] { return opened.size() == 1 && topModal() == logs.hwnd(); });
        press({VK_MENU, 'U'});  // Current
        pumpUntil([&] { return opened.size() == 2 && topModal() == logs.hwnd(); });
        press({VK_DELETE});  // asks to clear; the answer is No
        pumpUntil([&] { return !boxes.empty(); });
        toolbarReached = tabTo(logs.toolbar());
        press({VK_ESCAPE});
        pumpUntil([&] { return !IsWindow(logs.hwnd()); });
    });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], L"Log Details");
    EXPECT_EQ(opened[1], L"Session Details");
    EXPECT_EQ(app.selectedLogPath, newest.string());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you wish to delete the logs?");
    EXPECT_TRUE(fs::exists(newest));
    EXPECT_TRUE(toolbarReached);
    EXPECT_EQ(openTip, L"Open (Enter)");
    EXPECT_EQ(currentTip, L"Current (Alt+U)");
}

TEST_F(Win32Windows, WithoutLogsEnterAndDeleteInTheLogsListDoNothing) {
    startAndRun();
    for (const auto& e : fs::directory_iterator(folder / "Logs")) fs::remove(e.path());
    bool anotherWindow = false;
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            anotherWindow = true;
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        };
        press({VK_RETURN});
        press({VK_DELETE});
        pumpUntil([&] { return false; }, 30);
        EXPECT_TRUE(IsWindow(logs.hwnd()));
    });
    EXPECT_FALSE(anotherWindow);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32Windows, EnterAndEscapeCloseAbout) {
    startAndRun();
    for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
        bool closed = false;
        std::wstring closeTip, websiteTip;
        setModalShownHook([&](HWND hwnd) {
            auto* about = windowObject<frmAbout>(hwnd);
            if (!about) return;
            closeTip = toolTipOf(hwnd, about->toolbar(), frmAbout::kFirstToolbarCommand);
            websiteTip = toolTipOf(hwnd, about->toolbar(), frmAbout::kFirstToolbarCommand + 1);
            press({key});
            closed = pumpUntil([&] { return !IsWindow(hwnd); });
        });
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::About), 0);
        EXPECT_TRUE(closed) << key;
        EXPECT_EQ(closeTip, L"Close (Enter, Esc)");
        EXPECT_EQ(websiteTip, L"Website (Alt+W)");
        EXPECT_EQ(topModal(), nullptr);
    }
}

TEST_F(Win32Windows, TheLogsListShowsTheSavedLogsNewestFirst) {
    savedLog("NB-20250101-090000.log", "first\r\n");
    savedLog("NB-20250301-090000.log", "second\r\n");
    savedLog("nb-20250201-090000.log", "another product's code\r\n");
    savedLog("NB-20250401-090000.txt", "not a log\r\n");
    startAndRun();
    const std::vector<std::string> expected = savedLogsNewestFirst();
    ASSERT_EQ(expected.size(), 3u);  // the run's log and the two saved ones
    std::wstring title;
    std::vector<std::wstring> numbers, names, sizes;
    int count = 0, selected = -1;
    withLogsList([&](frmLogs& logs) {
        title = windowText(logs.hwnd());
        count = ListView_GetItemCount(logs.grdLogs());
        selected = ListView_GetNextItem(logs.grdLogs(), -1, LVNI_SELECTED);
        for (int r = 0; r < count; ++r) {
            numbers.push_back(cellText(logs.grdLogs(), r, 0));
            names.push_back(cellText(logs.grdLogs(), r, 2));
            sizes.push_back(cellText(logs.grdLogs(), r, 3));
        }
    });
    EXPECT_EQ(title, L"Logs");
    ASSERT_EQ(count, 3);
    for (int r = 0; r < count; ++r) {
        EXPECT_EQ(numbers[size_t(r)], std::to_wstring(r + 1));
        EXPECT_EQ(names[size_t(r)], widen(expected[size_t(r)]));
    }
    EXPECT_EQ(sizes[1], L"1 kb");
    EXPECT_EQ(selected, 0);  // the newest is chosen
}

TEST_F(Win32Windows, TheLogsListOpensTenThousandLogs) {
    for (int i = 0; i < 10000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "NB-2025%04d-000000.log", i);
        savedLog(name, "");
    }
    startAndRun();
    int count = 0;
    std::wstring first, last;
    withLogsList([&](frmLogs& logs) {
        count = ListView_GetItemCount(logs.grdLogs());
        first = cellText(logs.grdLogs(), 1, 2);
        last = cellText(logs.grdLogs(), count - 1, 2);
    });
    EXPECT_EQ(count, 10001);
    EXPECT_EQ(fs::path(first).filename(), L"NB-20259999-000000.log");
    EXPECT_EQ(fs::path(last).filename(), L"NB-20250000-000000.log");
}

struct ButtonStates {
    bool open, current, compare, clear, close;
};

TEST_F(Win32Windows, WithoutLogsOnlyCurrentAndCloseAreEnabled) {
    startAndRun();
    for (const auto& e : fs::directory_iterator(folder / "Logs")) fs::remove(e.path());
    ButtonStates with{}, without{};
    int rows = -1;
    withLogsList([&](frmLogs& logs) {
        rows = ListView_GetItemCount(logs.grdLogs());
        without = {logs.buttonEnabled("Open"), logs.buttonEnabled("Current"), logs.buttonEnabled("Compare"),
                   logs.buttonEnabled("Clear"), logs.buttonEnabled("Close")};
    });
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(without.open);
    EXPECT_TRUE(without.current);
    EXPECT_FALSE(without.compare);
    EXPECT_FALSE(without.clear);
    EXPECT_TRUE(without.close);

    savedLog("NB-20250101-090000.log", "one\r\n");
    savedLog("NB-20250102-090000.log", "two\r\n");
    withLogsList([&](frmLogs& logs) {
        with = {logs.buttonEnabled("Open"), logs.buttonEnabled("Current"), logs.buttonEnabled("Compare"),
                logs.buttonEnabled("Clear"), logs.buttonEnabled("Close")};
    });
    EXPECT_TRUE(with.open);
    EXPECT_TRUE(with.current);
    EXPECT_TRUE(with.compare);
    EXPECT_TRUE(with.clear);
    EXPECT_TRUE(with.close);
}

TEST_F(Win32Windows, ClearAnsweredNoKeepsTheLogsAndYesDeletesThem) {
    savedLog("NB-20250101-090000.log", "one\r\n");
    startAndRun();
    const size_t before = savedLogsNewestFirst().size();
    ASSERT_EQ(before, 2u);
    int rowsAfterNo = -1;
    withLogsList([&](frmLogs& logs) {
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Clear"), 0);
        rowsAfterNo = ListView_GetItemCount(logs.grdLogs());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you wish to delete the logs?");
    EXPECT_EQ(boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(rowsAfterNo, 2);
    EXPECT_EQ(savedLogsNewestFirst().size(), 2u);

    ui.setMessageBoxHandler([this](const MessageBox& box) {
        boxes.push_back(box);
        return box.buttons == Buttons::YesNo ? answer::kYes : answer::kNo;
    });
    int rowsAfterYes = -1;
    bool openAfterYes = true, clearAfterYes = true;
    withLogsList([&](frmLogs& logs) {
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Clear"), 0);
        rowsAfterYes = ListView_GetItemCount(logs.grdLogs());
        openAfterYes = logs.buttonEnabled("Open");
        clearAfterYes = logs.buttonEnabled("Clear");
    });
    EXPECT_EQ(rowsAfterYes, 0);
    EXPECT_FALSE(openAfterYes);
    EXPECT_FALSE(clearAfterYes);
    EXPECT_TRUE(savedLogsNewestFirst().empty());
    EXPECT_TRUE(fs::exists(folder / "Logs"));
}

// The system's own box: No is its default button, so one Enter keeps every log.
struct BoxWatch {
    static inline HWND box = nullptr;
    static inline int defaultId = 0, ticks = 0;
    static inline bool enterPressed = false;
    static BOOL CALLBACK find(HWND w, LPARAM) {
        wchar_t cls[16] = {}, title[32] = {};
        GetClassNameW(w, cls, 16);
        GetWindowTextW(w, title, 32);
        if (IsWindowVisible(w) && std::wstring(cls) == L"#32770" && std::wstring(title) == L"Warning")
            box = w;
        return box == nullptr;
    }
    static BOOL CALLBACK noteDefault(HWND child, LPARAM) {
        if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defaultId = GetDlgCtrlID(child);
        return TRUE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        ++ticks;
        if (!box || !IsWindow(box)) {
            box = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), find, 0);
            if (!box) return;
            // The default button is the one drawn as such.
            EnumChildWindows(box, noteDefault, 0);
            SetForegroundWindow(box);
        }
        if (!enterPressed) {
            enterPressed = true;
            INPUT in[2] = {};
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wVk = in[1].ki.wVk = VK_RETURN;
            in[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, in, sizeof(INPUT));
        } else if (ticks > 100 && IsWindow(box)) {
            // Enter never reached the box: end it, the test fails on what it answered.
            enterPressed = false;
            PostMessageW(box, WM_COMMAND, IDYES, 0);
        }
    }
};

TEST_F(Win32Windows, TheClearQuestionsDefaultIsNoAndEnterKeepsTheLogs) {
    savedLog("NB-20250101-090000.log", "one\r\n");
    startAndRun();
    ui.setMessageBoxHandler({});
    BoxWatch::box = nullptr;
    BoxWatch::defaultId = BoxWatch::ticks = 0;
    BoxWatch::enterPressed = false;
    int rows = -1;
    withLogsList([&](frmLogs& logs) {
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, BoxWatch::tick);
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Clear"), 0);
        KillTimer(nullptr, timer);
        rows = ListView_GetItemCount(logs.grdLogs());
    });
    EXPECT_EQ(BoxWatch::defaultId, IDNO);
    EXPECT_TRUE(BoxWatch::enterPressed);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(savedLogsNewestFirst().size(), 2u);
}

TEST_F(Win32Windows, OpenShowsTheSelectedLogsTextAndPath) {
    const std::string text = "Session Log\r\n  Windows\t: 10\r\nEnd of the log\r\n";
    const fs::path log = savedLog("NB-20991231-235959.log", text);  // newer than the run's
    startAndRun();
    std::wstring title, file, shown, status;
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            if (auto* details = windowObject<frmLogDetails>(hwnd)) {
                title = windowText(hwnd);
                file = windowText(details->lblFile());
                shown = details->text();
                status = details->status();
                PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        };
        // A double-click on the first row opens it, as Open does.
        NMITEMACTIVATE click{};
        click.hdr = {logs.grdLogs(), UINT_PTR(GetDlgCtrlID(logs.grdLogs())), UINT(NM_DBLCLK)};
        click.iItem = 0;
        SendMessageW(logs.hwnd(), WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
    });
    EXPECT_EQ(title, L"Log Details");
    EXPECT_EQ(file, widen(log.string()));
    EXPECT_EQ(withoutCr(shown), withoutCr(widen(text)));
    EXPECT_EQ(status, L"Ready");
    EXPECT_EQ(app.selectedLogPath, log.string());
}

TEST_F(Win32Windows, CurrentShowsTheSessionLogOfThisRun) {
    startAndRun();
    std::wstring title, shown;
    bool hasFileLabel = true;
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            if (auto* session = windowObject<frmSession>(hwnd)) {
                title = windowText(hwnd);
                shown = session->text();
                hasFileLabel = session->lblFile() != nullptr;
                SendMessageW(hwnd, WM_COMMAND, LogViewerWindow::kFirstToolbarCommand, 0);  // Close
            }
        };
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Current"), 0);
        EXPECT_EQ(topModal(), logs.hwnd());
    });
    EXPECT_EQ(title, L"Session Details");
    EXPECT_FALSE(hasFileLabel);
    EXPECT_NE(shown.find(L"Session Log"), std::wstring::npos);
    EXPECT_EQ(withoutCr(shown), withoutCr(widen(app.run.log.plainText())));
}

// The detail rows' colons stand in one column, as in the main window's pane, in both viewers; the text
// stays the file's.
TEST_F(Win32Windows, TheViewersLineTheColonsUp) {
    startAndRun();
    std::vector<int> sessionColons, detailsColons;
    std::wstring detailsText;
    auto colonsOf = [](HWND edit) {
        // The x of each detail row's colon, from the control's own layout.
        std::vector<int> xs;
        const std::wstring text = richEditText(edit);
        size_t line = 0, position = 0;  // the control counts a line end as one character
        for (size_t at = 0; at < text.size(); ++line) {
            size_t end = text.find(L"\r\n", at);
            if (end == std::wstring::npos) end = text.size();
            const std::wstring row = text.substr(at, end - at);
            const size_t colon = row.find(L"\t: ");
            if (colon != std::wstring::npos && colon > 0 && row[0] != L'\t' &&
                row.find_first_not_of(L'\t', row.find(L'\t')) == colon + row.substr(colon).find(L':')) {
                POINTL p{};
                SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&p), LPARAM(position + row.find(L':', colon)));
                xs.push_back(int(p.x));
            }
            position += row.size() + 1;
            at = end + 2;
        }
        return xs;
    };
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            if (auto* session = windowObject<frmSession>(hwnd)) {
                sessionColons = colonsOf(session->txtLog());
                SendMessageW(hwnd, WM_COMMAND, LogViewerWindow::kFirstToolbarCommand, 0);
            } else if (auto* details = windowObject<frmLogDetails>(hwnd)) {
                detailsColons = colonsOf(details->txtLog());
                detailsText = details->text();
                SendMessageW(hwnd, WM_COMMAND, LogViewerWindow::kFirstToolbarCommand, 0);
            }
        };
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Current"), 0);
        ListView_SetItemState(logs.grdLogs(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Open"), 0);
    });
    for (const auto* colons : {&sessionColons, &detailsColons}) {
        ASSERT_GT(colons->size(), 30u);
        const auto [low, high] = std::minmax_element(colons->begin(), colons->end());
        EXPECT_LE(*high - *low, 1) << "colons from x " << *low << " to " << *high;
    }
    std::ifstream in(savedLogsNewestFirst()[0], std::ios::binary);
    EXPECT_EQ(withoutCr(detailsText), withoutCr(widen(std::string(std::istreambuf_iterator<char>(in), {}))));
}

TEST_F(Win32Windows, CompareShowsTheChosenLogWithTheNewest) {
    savedLog("NB-20250101-090000.log", "one\r\n");
    startAndRun();
    const std::vector<std::string> logs = savedLogsNewestFirst();
    std::wstring title, older, newer, summary;
    withLogsList([&](frmLogs& list) {
        windowOverList = [&](HWND hwnd) {
            if (auto* compare = windowObject<frmCompare>(hwnd)) {
                title = windowText(hwnd);
                older = windowText(compare->lblOlder());
                newer = windowText(compare->lblNewer());
                summary = compare->summary();
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            }
        };
        SendMessageW(list.hwnd(), WM_COMMAND, frmLogs::commandOf("Compare"), 0);
    });
    EXPECT_EQ(title, L"Compare Logs");
    EXPECT_EQ(older, L"Older: " + fs::path(logs[1]).filename().wstring());
    EXPECT_EQ(newer, L"Newer: " + fs::path(logs[0]).filename().wstring());
    EXPECT_FALSE(summary.empty());
}

// A long value: its column takes the room the others leave, and its tool tip holds the whole row; the
// box has an access key (Alt+I).
TEST_F(Win32Windows, CompareSizesItsColumnsToTheTextsAndShowsTheWholeRowInATip) {
    startAndRun();
    const std::vector<std::string> logs = savedLogsNewestFirst();
    ASSERT_EQ(logs.size(), 1u);
    std::string text;
    {
        std::ifstream in(logs[0], std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string row = "Computer Name\t\t: ";
    const size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    const std::string longValue =
        "WORKSTATION-IN-THE-ACCOUNTS-OFFICE-ON-THE-SECOND-FLOOR-BESIDE-THE-PRINTER-ROOM";
    text.replace(at + row.size(), text.find("\r\n", at) - at - row.size(), longValue);
    const fs::path older = folder / "Logs" / "NB-20200101-090000.log";
    {
        std::ofstream out(older, std::ios::binary);
        out << text;
    }
    std::array<int, 3> widths{};
    int listWidth = 0, needed = 0;
    std::wstring tip, checkText;
    bool checkedByAltI = false;
    setModalShownHook([&](HWND hwnd) {
        auto* compare = windowObject<frmCompare>(hwnd);
        if (!compare) return;
        HWND list = compare->lvwDifferences();
        for (int c = 0; c < 3; ++c) widths[size_t(c)] = ListView_GetColumnWidth(list, c);
        RECT client{};
        GetClientRect(list, &client);
        listWidth = client.right;
        needed = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, LPARAM(widen(longValue).c_str())));
        for (int r = 0; r < ListView_GetItemCount(list); ++r) {
            if (cellText(list, r, 0) != L"Computer Name") continue;
            wchar_t buffer[1024] = {};
            NMLVGETINFOTIPW info{};
            info.hdr = {list, UINT_PTR(GetDlgCtrlID(list)), UINT(LVN_GETINFOTIPW)};
            info.pszText = buffer;
            info.cchTextMax = 1024;
            info.iItem = r;
            SendMessageW(hwnd, WM_NOTIFY, 0, LPARAM(&info));
            tip = buffer;
        }
        checkText = windowText(compare->chkShowAll());
        SetFocus(list);
        press({VK_MENU, 'I'});
        pumpUntil([&] { return false; }, 20);
        checkedByAltI = SendMessageW(compare->chkShowAll(), BM_GETCHECK, 0, 0) == BST_CHECKED;
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    frmCompare compare(app, older.string(), logs[0], main().hwnd());
    compare.showModal();
    EXPECT_LE(widths[0] + widths[1] + widths[2], listWidth);
    // Room for the long value beside the other two columns' texts.
    EXPECT_GT(widths[1], needed) << widths[0] << " " << widths[1] << " " << widths[2] << " of " << listWidth;
    EXPECT_NE(tip.find(widen("Older log: " + longValue)), std::wstring::npos) << narrow(tip);
    EXPECT_NE(tip.find(L"Row: Computer Name"), std::wstring::npos) << narrow(tip);
    EXPECT_EQ(checkText, L"&Include rows that change on every run");
    EXPECT_TRUE(checkedByAltI);
}

TEST_F(Win32Windows, TwoRowsChosenInTheListAreTheTwoCompared) {
    savedLog("NB-20250101-090000.log", "one\r\n");
    savedLog("NB-20250102-090000.log", "two\r\n");
    startAndRun();
    const std::vector<std::string> logs = savedLogsNewestFirst();
    ASSERT_EQ(logs.size(), 3u);
    std::wstring older, newer;
    bool compareEnabled = false;
    withLogsList([&](frmLogs& list) {
        windowOverList = [&](HWND hwnd) {
            if (auto* compare = windowObject<frmCompare>(hwnd)) {
                older = windowText(compare->lblOlder());
                newer = windowText(compare->lblNewer());
                PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        };
        // The person chooses the second and third rows, as a Ctrl+click does.
        ListView_SetItemState(list.grdLogs(), -1, 0, LVIS_SELECTED);
        ListView_SetItemState(list.grdLogs(), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list.grdLogs(), 2, LVIS_SELECTED, LVIS_SELECTED);
        compareEnabled = list.buttonEnabled("Compare");
        SendMessageW(list.hwnd(), WM_COMMAND, frmLogs::commandOf("Compare"), 0);
    });
    EXPECT_TRUE(compareEnabled);
    EXPECT_EQ(older, L"Older: " + fs::path(logs[2]).filename().wstring());
    EXPECT_EQ(newer, L"Newer: " + fs::path(logs[1]).filename().wstring());
}

// What the update window shows once its check is over, and the download it makes when asked.
struct UpdatesSeen {
    std::wstring title, installed, available, headline, changeLog, statusAfterCheck, statusAfterDownload;
    bool availableBold = false, availableRed = false, downloadBefore = false, downloadAfter = true,
         changeLogVisible = false, progressVisibleAfter = true;
    int highestProgress = 0;
    std::string proposedName;
};

class Win32Updates : public Win32Windows {
protected:
    UpdatesSeen checkAndDownload(const std::string& feed, const fs::path& target) {
        UpdatesSeen seen;
        frmUpdates::setSavePathHandler([&](const std::string& proposed) -> std::optional<std::string> {
            seen.proposedName = proposed;
            return target.string();
        });
        setModalShownHook([&](HWND hwnd) {
            auto* updates = windowObject<frmUpdates>(hwnd);
            if (!updates) return;
            seen.title = windowText(hwnd);
            EXPECT_TRUE(pumpUntil([&] { return updates->loaded(); }));
            seen.installed = windowText(updates->lblIVersion());
            seen.available = windowText(updates->lblCVersion());
            seen.availableBold = updates->availableBold();
            seen.availableRed = updates->availableRed();
            seen.headline = windowText(updates->lblUpdate());
            seen.changeLog = richEditText(updates->rtbChangeLog());
            seen.changeLogVisible = IsWindowVisible(updates->rtbChangeLog());
            seen.statusAfterCheck = updates->status();
            seen.downloadBefore = updates->downloadEnabled();
            if (seen.downloadBefore) {
                SendMessageW(hwnd, WM_COMMAND, frmUpdates::kFirstToolbarCommand, 0);  // Download
                seen.statusAfterDownload = updates->status();
                seen.downloadAfter = updates->downloadEnabled();
                seen.highestProgress = updates->highestProgress();
                seen.progressVisibleAfter = IsWindowVisible(updates->progressBar());
            }
            SendMessageW(hwnd, WM_COMMAND, frmUpdates::kFirstToolbarCommand + 1, 0);  // Close
        });
        server = std::make_unique<win32test::RouteServer>(
            std::vector<win32test::Route>{{"/index.php", feed.empty() ? 404 : 200, feed},
                                          {"/changelogs/", 200, "Version 9999.1\r\n- Faster logs\r\n"},
                                          {"/arsrepo/", 200, installer}});
        app.config.vendorUrl = server->url();
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Updates), 0);
        frmUpdates::setSavePathHandler({});
        return seen;
    }
    std::string installer = std::string(5000, 'M') + "the installer's end";
    std::unique_ptr<win32test::RouteServer> server;
};

TEST_F(Win32Updates, ANewerReleaseIsShownWithItsChangeLogAndDownloadedToTheChosenFile) {
    startAndRun();
    const fs::path target = folder / "nb-setup.exe";
    const UpdatesSeen seen = checkAndDownload(
        "<?xml version=\"1.0\"?><updates><update><version> 9999.1.0.1 </version></update></updates>", target);
    EXPECT_EQ(seen.title, L"Update Check");
    EXPECT_EQ(seen.installed, widen(App::fullVersion()));
    EXPECT_EQ(seen.available, L"9999.1.0.1");
    EXPECT_TRUE(seen.availableBold);
    EXPECT_TRUE(seen.availableRed);
    EXPECT_FALSE(seen.headline.empty());
    EXPECT_TRUE(seen.changeLogVisible);
    EXPECT_NE(seen.changeLog.find(L"Faster logs"), std::wstring::npos);
    EXPECT_EQ(seen.statusAfterCheck, L"Update available!");
    EXPECT_TRUE(seen.downloadBefore);
    EXPECT_EQ(seen.proposedName, updates::proposedFileName("9999.1.0.1"));
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, installer);
    EXPECT_EQ(seen.highestProgress, 100);
    EXPECT_FALSE(seen.progressVisibleAfter);
    EXPECT_FALSE(seen.downloadAfter);  // one download per opening
    EXPECT_EQ(main().status(), L"Ready");
    // After the download, the offer of the installer's folder (answered No here).
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Download completed!");
    EXPECT_EQ(boxes[0].text, UpdatesPresenter::OpenFolderQuestion(target.string()));
    EXPECT_EQ(boxes[0].buttons, Buttons::YesNo);
}

TEST_F(Win32Updates, AFeedThatCannotBeReadIsAConnectionErrorAndNothingCanBeDownloaded) {
    startAndRun();
    // No feed, a feed cut off, and one with a document type declaration (its entities are never expanded).
    for (const std::string& feed :
         {std::string(), std::string("<updates><update><version>1</version>"),
          std::string("<!DOCTYPE updates [<!ENTITY v \"9999.1.0.1\">]>"
                      "<updates><update><version>9999.1.0.1</version></update></updates>")}) {
        const UpdatesSeen seen = checkAndDownload(feed, folder / "never.exe");
        EXPECT_FALSE(seen.downloadBefore) << feed;
        EXPECT_FALSE(seen.statusAfterCheck.empty());
        EXPECT_NE(seen.statusAfterCheck, L"Update available!");
        EXPECT_FALSE(fs::exists(folder / "never.exe"));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(Win32Updates, TheLatestReleaseInstalledOffersNoDownload) {
    startAndRun();
    const UpdatesSeen seen = checkAndDownload(
        "<updates><update><version>1.0.0.0</version></update></updates>", folder / "never.exe");
    EXPECT_FALSE(seen.downloadBefore);
    EXPECT_FALSE(seen.changeLogVisible);
    EXPECT_EQ(seen.statusAfterCheck, L"Ready");
    EXPECT_FALSE(fs::exists(folder / "never.exe"));
}

// The x of each row's colon in the pane (the control's own measure), with the row's label.
std::vector<std::pair<std::wstring, int>> colonPositions(HWND pane, const std::wstring& text) {
    std::wstring flat;  // the control counts a line end as one character
    for (wchar_t c : text)
        if (c != L'\n') flat += c;
    std::vector<std::pair<std::wstring, int>> out;
    for (size_t start = 0; start < flat.size();) {
        size_t end = flat.find(L'\r', start);
        if (end == std::wstring::npos) end = flat.size();
        const std::wstring line = flat.substr(start, end - start);
        if (const size_t colon = line.find(L"\t:"); colon != std::wstring::npos) {
            POINTL at{};
            SendMessageW(pane, EM_POSFROMCHAR, WPARAM(&at), LPARAM(start + colon + 1));
            out.emplace_back(line.substr(0, line.find(L'\t')), int(at.x));
        }
        start = end + 1;
    }
    return out;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(Win32Windows, TheMainWindowFitsTheWorkAreaAndTheColonsStandInOneColumn) {
    startAndRun();
    RECT window{};
    GetWindowRect(main().hwnd(), &window);
    const RECT work = workAreaOf(main().hwnd());
    EXPECT_TRUE(inside(window, work)) << window.left << "," << window.top << " " << window.right << ","
                                      << window.bottom << " at " << dpiOf(main().hwnd()) << " DPI";
    // The picture grows with the DPI as far as the work area lets it, in proportion.
    RECT pic{};
    GetWindowRect(main().picture1(), &pic);
    const double ratio = double(pic.right - pic.left) / (pic.bottom - pic.top);
    EXPECT_NEAR(ratio, 964.0 / 424.0, 0.02);
    const auto colons = colonPositions(main().txtOutput(), main().pane().text());
    ASSERT_GT(colons.size(), 30u);
    for (const auto& [label, x] : colons)
        EXPECT_EQ(x, colons.front().second) << narrow(label) << " at " << dpiOf(main().hwnd()) << " DPI";
    // The column is at two inches (the fourth half-inch stop), at any DPI; where the window had to shrink,
    // the pane's text shrinks with it.
    WPARAM num = 0;
    LPARAM den = 0;
    SendMessageW(main().txtOutput(), EM_GETZOOM, WPARAM(&num), LPARAM(&den));
    const double zoom = num && den ? double(num) / double(den) : 1.0;
    EXPECT_NEAR(colons.front().second, 2 * dpiOf(main().hwnd()) * zoom, 4);
    // The rule lines fit the pane: nothing of the log is wrapped onto a line of its own.
    const std::wstring text = main().pane().text();
    const LRESULT lines = SendMessageW(main().txtOutput(), EM_GETLINECOUNT, 0, 0);
    EXPECT_EQ(size_t(lines), size_t(std::count(text.begin(), text.end(), L'\n')) + 1);
}

TEST(OutputPaneTabs, ARowReachesTheStopItsLabelReachesAt96Dpi) {
    // The label ends at 1478 twips at 96 DPI: its first TAB goes to the 1440 + 720 stop.
    EXPECT_EQ(OutputPane::RowTabStops(1478, 1478).front(), 2160);
    // A little narrower at another DPI (1430): still that stop, not the one at 1440.
    EXPECT_EQ(OutputPane::RowTabStops(1478, 1430).front(), 2160);
    // A little wider (2170, past the stop): a stop just after it, then the stop after 2160.
    const std::vector<int> wider = OutputPane::RowTabStops(1478, 2170);
    EXPECT_EQ(wider[0], 2185);
    EXPECT_EQ(wider[1], 2880);
    EXPECT_EQ(int(wider.size()), OutputPane::kTabStops);
}

TEST_F(Win32Windows, EveryWindowFitsTheWorkArea) {
    for (int i = 0; i < 3; ++i) savedLog("NB-2025010" + std::to_string(i + 1) + "-090000.log", "one\r\n");
    startAndRun();
    std::vector<std::wstring> checked;
    auto check = [&](HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        checked.push_back(windowText(hwnd));
        EXPECT_TRUE(inside(r, workAreaOf(hwnd))) << narrow(windowText(hwnd)) << ": " << r.left << "," << r.top
                                                 << " " << r.right << "," << r.bottom;
        // Every control lies inside its window's client area.
        RECT client{};
        GetClientRect(hwnd, &client);
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            RECT cr{};
            GetWindowRect(c, &cr);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&cr), 2);
            EXPECT_TRUE(inside(cr, client))
                << narrow(windowText(hwnd)) << " control " << narrow(windowText(c));
        }
    };
    setModalShownHook([&](HWND hwnd) {
        check(hwnd);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    for (MainCommand c : {MainCommand::Options, MainCommand::About})
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(c), 0);
    withLogsList([&](frmLogs& logs) {
        check(logs.hwnd());
        windowOverList = [&](HWND hwnd) {
            check(hwnd);
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        };
        for (const char* key : {"Open", "Current", "Compare"})
            SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf(key), 0);
    });
    EXPECT_EQ(checked.size(), 6u);
}

TEST_F(Win32Windows, TheSplashScalesPictureAndLabelTogether) {
    const int dpi = dpiOf(nullptr);
    frmSplash splash(app);
    const SIZE shown = splash.shownSize();
    const RECT work = workAreaOf(splash.hwnd());
    const double factor = shown.cx / 960.0;
    EXPECT_NEAR(double(shown.cy) / shown.cx, 420.0 / 960.0, 0.01);
    EXPECT_LE(factor, dpi / 96.0 + 0.001);
    EXPECT_LE(shown.cx, work.right - work.left);
    RECT window{};
    GetWindowRect(splash.hwnd(), &window);
    EXPECT_EQ(window.right - window.left, shown.cx);
    EXPECT_EQ(window.bottom - window.top, shown.cy);
    // The whole version text fits its label: the label and its font grow alike.
    const RECT label = splash.versionRect();
    HDC dc = GetDC(splash.hwnd());
    HGDIOBJ old = SelectObject(dc, splash.versionFont());
    RECT need{0, 0, 0, 0};
    const std::wstring text = widen("Version " + App::fullVersion());
    DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(splash.hwnd(), dc);
    EXPECT_LE(need.right, label.right - label.left) << "at " << dpi << " DPI";
    EXPECT_LE(need.bottom, label.bottom - label.top + 2) << "at " << dpi << " DPI";
    EXPECT_NEAR(label.left, 7920 / 15.0 * factor, 1.0);
}

TEST_F(Win32Windows, AWindowMovedToAScreenOfAnotherDpiFollowsIt) {
    startAndRun();
    const int dpi = dpiOf(main().hwnd());
    const int other = dpi == 96 ? 192 : 96;
    RECT before{}, after{};
    GetWindowRect(main().picture1(), &before);
    RECT suggested{};
    GetWindowRect(main().hwnd(), &suggested);
    SendMessageW(main().hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&suggested));
    GetWindowRect(main().picture1(), &after);
    if (other > dpi) {
        EXPECT_GT(after.right - after.left, before.right - before.left);
    } else {
        EXPECT_LT(after.right - after.left, before.right - before.left);
    }
    RECT window{};
    GetWindowRect(main().hwnd(), &window);
    EXPECT_TRUE(inside(window, workAreaOf(main().hwnd())));
    SendMessageW(main().hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));

    // A secondary window lays its controls out again in proportion, text included.
    int fontBefore = 0, fontAfter = 0, widthBefore = 0, widthAfter = 0;
    setModalShownHook([&](HWND hwnd) {
        auto* options = windowObject<frmOptions>(hwnd);
        if (!options) return;
        auto fontHeight = [&] {
            LOGFONTW lf{};
            GetObjectW(HFONT(SendMessageW(options->checkBox(Setting::LogTimers), WM_GETFONT, 0, 0)),
                       sizeof lf, &lf);
            return std::abs(int(lf.lfHeight));
        };
        RECT r{};
        GetWindowRect(options->checkBox(Setting::LogTimers), &r);
        fontBefore = fontHeight();
        widthBefore = r.right - r.left;
        RECT where{};
        GetWindowRect(hwnd, &where);
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&where));
        GetWindowRect(options->checkBox(Setting::LogTimers), &r);
        fontAfter = fontHeight();
        widthAfter = r.right - r.left;
        GetWindowRect(hwnd, &where);
        EXPECT_TRUE(inside(where, workAreaOf(hwnd)));
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Options), 0);
    EXPECT_NEAR(double(fontAfter) / fontBefore, double(other) / dpi, 0.2);
    EXPECT_NEAR(double(widthAfter) / widthBefore, double(other) / dpi, 0.05);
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
class Win32EmailPreview : public Win32Windows {
protected:
    static constexpr const char* kComputer = "NBPREVIEW-PC7";

    void SetUp() override {
        Win32Windows::SetUp();
        mail.recording = true;
        system.computer = kComputer;
    }
    // What a person does with the window, run while it is on the screen; it is closed afterwards if the
    // act left it open.
    void withPreview(const std::function<void(frmEmailPreview&)>& act) {
        bool shown = false;
        setModalShownHook([&](HWND hwnd) {
            auto* preview = windowObject<frmEmailPreview>(hwnd);
            if (!preview || shown) return;
            shown = true;
            act(*preview);
            if (IsWindow(hwnd)) SendMessageW(hwnd, WM_COMMAND, frmEmailPreview::kCloseId, 0);
        });
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::EmailPreview), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(topModal(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(main().hwnd()));
    }
    static bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Every text the window shows, one after the other.
    static std::wstring shownTexts(const frmEmailPreview& p) {
        std::wstring all =
            windowText(p.txtTo()) + L"\n" + windowText(p.txtSubject()) + L"\n" + windowText(p.txtBody());
        for (size_t i = 0; i < p.attachmentViews().size(); ++i) all += L"\n" + p.attachmentText(i);
        return all;
    }
    static std::wstring lineEndsAsLf(std::wstring text) {
        text = withoutCr(std::move(text));
        while (!text.empty() && text.back() == L'\n') text.pop_back();
        return text;
    }
    std::wstring savedLogText() {
        const std::vector<std::string> logs = logsOf(".log");
        if (logs.size() != 1) return {};
        std::ifstream in(folder / "Logs" / logs.front(), std::ios::binary);
        return widen(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    static std::wstring className(HWND w) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        return name;
    }
};

TEST_F(Win32EmailPreview, TheItemFollowsEmailInTheFileMenuAndIsGreyedWithIt) {
    startAndRun();
    HMENU bar = main().menuBar();
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemID(file, 1), UINT(MainCommand::Email));
    EXPECT_EQ(GetMenuItemID(file, 2), UINT(MainCommand::EmailPreview));
    EXPECT_EQ(menuText(file, 2), L"Email &Preview...");
    auto greyed = [&](MainCommand c) { return (GetMenuState(bar, UINT(c), MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_FALSE(greyed(MainCommand::Email));
    EXPECT_FALSE(greyed(MainCommand::EmailPreview));
    for (bool enabled : {false, true, false, true}) {
        ui.setEmailEnabled(enabled);
        EXPECT_EQ(greyed(MainCommand::Email), !enabled);
        EXPECT_EQ(greyed(MainCommand::EmailPreview), !enabled) << "with Email " << (enabled ? "on" : "off");
    }
    // While a send is under way both are greyed, also after the main window is activated again (as when a
    // box closes during the send), and both come back after it.
    bool greyedDuringSend = false;
    mail.onSend = [&] {
        SendMessageW(main().hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
        pumpPending();
        greyedDuringSend = greyed(MainCommand::Email) && greyed(MainCommand::EmailPreview);
    };
    ui.setMessageBoxHandler([](const MessageBox&) { return answer::kYes; });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Email), 0);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_TRUE(greyedDuringSend);
    EXPECT_FALSE(greyed(MainCommand::Email));
    EXPECT_FALSE(greyed(MainCommand::EmailPreview));
}

TEST_F(Win32EmailPreview, ItShowsTheMessageAndBothAttachmentsAndTheCheckBoxHidesTheDetails) {
    startAndRun();
    const std::wstring logText = savedLogText();
    ASSERT_NE(logText.find(widen(kComputer)), std::wstring::npos) << "the run's log names the computer";
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        EXPECT_EQ(windowText(p.hwnd()), L"Email Preview");
        EXPECT_EQ(windowText(p.txtTo()), widen(modOutlook::Recipient(app)));
        EXPECT_EQ(windowText(p.txtSubject()), widen(modOutlook::Subject(app)));
        EXPECT_EQ(windowText(p.txtBody()), widen(expected.body()));
        EXPECT_NE(windowText(p.txtBody()).find(widen(app.run.log.plainText().substr(0, 200))),
                  std::wstring::npos);
        EXPECT_EQ(windowText(p.chkHide()), L"&Hide personal details");
        EXPECT_EQ(windowText(p.cmdSend()), L"&Send");
        EXPECT_EQ(windowText(p.cmdClose()), L"&Close");
        EXPECT_FALSE(checked(p.chkHide()));  // no Mail section: Redact is off
        // Both attachments, each on a tab of its own: the .log as it reads, the .rtf as it renders, which
        // is the same text.
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        ASSERT_EQ(SendMessageW(p.tabAttachments(), TCM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_TRUE(IsWindowVisible(p.tabAttachments()));
        EXPECT_FALSE(IsWindowVisible(p.lblNoAttachments()));
        const std::string stamp = app.run.logStamp;
        for (int i = 0; i < 2; ++i) {
            wchar_t name[MAX_PATH] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = name;
            item.cchTextMax = MAX_PATH;
            SendMessageW(p.tabAttachments(), TCM_GETITEMW, WPARAM(i), LPARAM(&item));
            EXPECT_EQ(name, widen("NB-" + stamp + (i == 0 ? ".log" : ".rtf")));
        }
        EXPECT_EQ(className(p.attachmentViews()[0]), L"Edit");
        EXPECT_EQ(lstrcmpiW(className(p.attachmentViews()[1]).c_str(), MSFTEDIT_CLASS), 0);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), lineEndsAsLf(logText));
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), lineEndsAsLf(logText));
        // The .log in a fixed-pitch font, unwrapped, with both scroll bars.
        LOGFONTW lf{};
        GetObjectW(HFONT(SendMessageW(p.attachmentViews()[0], WM_GETFONT, 0, 0)), sizeof lf, &lf);
        EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
        const LONG style = GetWindowLongW(p.attachmentViews()[0], GWL_STYLE);
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        EXPECT_TRUE(style & WS_HSCROLL);
        EXPECT_TRUE(style & ES_READONLY);
        EXPECT_EQ(p.shownAttachment(), 0);
        EXPECT_TRUE(IsWindowVisible(p.attachmentViews()[0]));
        EXPECT_FALSE(IsWindowVisible(p.attachmentViews()[1]));
        EXPECT_NE(shownTexts(p).find(widen(kComputer)), std::wstring::npos);

        // Hidden: the computer's name is gone from everything shown; shown again, it is back. Each text
        // stays at the line it was scrolled to.
        std::vector<LRESULT> scrolled;
        for (HWND v : {p.txtBody(), p.attachmentViews()[0], p.attachmentViews()[1]}) {
            SendMessageW(v, EM_LINESCROLL, 0, 20);
            scrolled.push_back(SendMessageW(v, EM_GETFIRSTVISIBLELINE, 0, 0));
            EXPECT_GT(scrolled.back(), 0);
        }
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        const HWND texts[] = {p.txtBody(), p.attachmentViews()[0], p.attachmentViews()[1]};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(SendMessageW(texts[i], EM_GETFIRSTVISIBLELINE, 0, 0), scrolled[i])
                << narrow(className(texts[i]));
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos) << narrow(shownTexts(p));
        expected.setHidePersonalDetails(true);
        EXPECT_EQ(windowText(p.txtBody()), widen(expected.body()));
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), lineEndsAsLf(p.attachmentText(0)));
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        EXPECT_FALSE(checked(p.chkHide()));
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), lineEndsAsLf(logText));
        EXPECT_NE(windowText(p.txtBody()).find(widen(kComputer)), std::wstring::npos);
    });
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32EmailPreview, TheCheckBoxStartsFromTheRedactSetting) {
    WritePrivateProfileStringW(L"Mail", L"Redact", L"1", (folder / "Nimbrel.ini").wstring().c_str());
    startAndRun();
    withPreview([&](frmEmailPreview& p) {
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos);
    });
}

TEST_F(Win32EmailPreview, WithoutASavedLogTheWindowSaysWhyThereAreNoAttachments) {
    system.line = "noprocessing";
    modStartup::Main(app);
    ASSERT_NE(ui.mainWindow(), nullptr);
    pumpUntil([&] { return false; }, 20);
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        ASSERT_FALSE(expected.attachmentsNote().empty());
        EXPECT_TRUE(p.attachmentViews().empty());
        EXPECT_FALSE(IsWindowVisible(p.tabAttachments()));
        EXPECT_TRUE(IsWindowVisible(p.lblNoAttachments()));
        EXPECT_EQ(windowText(p.lblNoAttachments()), widen(expected.attachmentsNote()));
    });
}

// No Outlook and no SmtpUrl: the window shows what would be sent, Send greyed, a line that says what to set
// up, and a button that shows the log in Explorer; all of it inside the window, clear of each other.
TEST_F(Win32EmailPreview, WithoutAMailProgramItShowsTheMessageAndTheLogFiles) {
    mail.recording = false;
    startAndRun();
    app.probes.office.outlook = "Not installed";
    const std::vector<std::string> logs = logsOf(".log");
    ASSERT_EQ(logs.size(), 1u);
    ui.setMessageBoxHandler([&](const MessageBox& box) {
        ADD_FAILURE() << box.text;
        return answer::kNo;
    });
    SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Email), 0);  // does nothing at all
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        ASSERT_FALSE(expected.canSend());
        EXPECT_EQ(p.attachmentViews().size(), 2u);
        EXPECT_FALSE(IsWindowEnabled(p.cmdSend()));
        EXPECT_TRUE(IsWindowVisible(p.lblNoMail()));
        EXPECT_EQ(windowText(p.lblNoMail()), widen(expected.noMailNote()));
        EXPECT_TRUE(IsWindowVisible(p.cmdShowFiles()));
        EXPECT_EQ(windowText(p.cmdShowFiles()), L"Show the log &files");
        RECT client{};
        GetClientRect(p.hwnd(), &client);
        auto rect = [&](HWND w) {
            RECT r{};
            GetWindowRect(w, &r);
            MapWindowPoints(nullptr, p.hwnd(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT note = rect(p.lblNoMail()), show = rect(p.cmdShowFiles()), send = rect(p.cmdSend()),
                   hide = rect(p.chkHide()), tabs = rect(p.tabAttachments());
        for (const RECT& r : {note, show, send, hide}) {
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, client.right);
            EXPECT_LE(r.bottom, client.bottom);
            EXPECT_GT(r.bottom - r.top, 0);
        }
        EXPECT_LE(tabs.bottom, note.top);
        EXPECT_LE(note.bottom, show.top);
        EXPECT_LE(show.right, send.left);
        EXPECT_LE(hide.right, show.left);
        // The whole note fits: the height its words take at its width.
        const std::wstring text = windowText(p.lblNoMail());
        RECT need{0, 0, note.right - note.left, 0};
        HDC dc = GetDC(p.lblNoMail());
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(p.lblNoMail(), WM_GETFONT, 0, 0)));
        DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(p.lblNoMail(), dc);
        EXPECT_GE(note.bottom - note.top, need.bottom);
        EXPECT_GT(need.bottom, 0);
        if (const char* shots = std::getenv("NIMBREL_TEST_SHOTS")) {
            RedrawWindow(p.hwnd(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            pumpUntil([] { return false; }, 500);
            platform::win::saveActiveWindowBitmap(std::string(shots) + "\\frmEmailPreview-nomail-" +
                                                  std::to_string(GetDpiForWindow(p.hwnd())) + ".bmp");
        }
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kShowFilesId, BN_CLICKED),
                     LPARAM(p.cmdShowFiles()));
        EXPECT_EQ(files.shownInFileManager,
                  std::vector<std::string>{SavedLogBasePath(app, app.run.logStamp) + ".log"});
        files.fileManagerOpens = false;
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kShowFilesId, BN_CLICKED),
                     LPARAM(p.cmdShowFiles()));
        EXPECT_NE(windowText(p.lblNoMail()).find(L"No file manager could be opened"), std::wstring::npos);
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kSendId, BN_CLICKED),
                     LPARAM(p.cmdSend()));
        EXPECT_TRUE(IsWindowVisible(p.hwnd()));
    });
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, TheKeyboardAloneReachesEveryControlTogglesTurnsThePagesAndCloses) {
    startAndRun();
    bool closedByEscape = false, reachedAll = true;
    std::vector<std::wstring> missed;
    withPreview([&](frmEmailPreview& p) {
        EXPECT_EQ(GetFocus(), p.cmdClose());
        // Alt+H ticks the check box, and the shown texts follow.
        press({VK_MENU, 'H'});
        pumpUntil([&] { return checked(p.chkHide()); }, 200);
        EXPECT_TRUE(checked(p.chkHide()));
        EXPECT_EQ(shownTexts(p).find(widen(kComputer)), std::wstring::npos);
        press({VK_MENU, 'H'});
        pumpUntil([&] { return !checked(p.chkHide()); }, 200);
        EXPECT_FALSE(checked(p.chkHide()));
        // Tab reaches every control, Shift+Tab goes back.
        for (HWND c : {p.txtTo(), p.txtSubject(), p.txtBody(), p.attachmentViews()[0], p.tabAttachments(),
                       p.chkHide(), p.cmdSend(), p.cmdClose()})
            if (!tabTo(c)) {
                reachedAll = false;
                missed.push_back(windowText(c));
            }
        ASSERT_TRUE(tabTo(p.chkHide()));
        press({VK_SHIFT, VK_TAB});
        pumpUntil([&] { return GetFocus() == p.tabAttachments(); }, 100);
        EXPECT_EQ(GetFocus(), p.tabAttachments());
        // Ctrl+Tab turns to the next attachment and back, from the page too.
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 1; }, 100);
        EXPECT_EQ(p.shownAttachment(), 1);
        EXPECT_TRUE(IsWindowVisible(p.attachmentViews()[1]));
        EXPECT_FALSE(IsWindowVisible(p.attachmentViews()[0]));
        ASSERT_TRUE(tabTo(p.attachmentViews()[1]));
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 0; }, 100);
        EXPECT_EQ(p.shownAttachment(), 0);
        EXPECT_EQ(GetFocus(), p.attachmentViews()[0]);
        press({VK_CONTROL, VK_TAB});
        pumpUntil([&] { return p.shownAttachment() == 1; }, 100);
        EXPECT_EQ(GetFocus(), p.attachmentViews()[1]);
        // The arrow keys scroll the page shown.
        for (int i = 0; i < 40; ++i) press({VK_DOWN});
        pumpUntil([&] { return SendMessageW(p.attachmentViews()[1], EM_GETFIRSTVISIBLELINE, 0, 0) > 0; },
                  200);
        EXPECT_GT(SendMessageW(p.attachmentViews()[1], EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Enter in the body presses Close, the default button, never Send; here Escape closes.
        press({VK_ESCAPE});
        closedByEscape = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
    });
    EXPECT_TRUE(reachedAll) << missed.size();
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Win32EmailPreview, EnterPressesCloseWhereverTheKeyboardIsButOnSendAndSoDoesAltC) {
    startAndRun();
    for (int where = 0; where < 4; ++where) {
        bool closed = false;
        withPreview([&](frmEmailPreview& p) {
            // Enter in the body, in a page and on Close; Alt+C from the recipient's field.
            const HWND targets[] = {p.txtBody(), p.attachmentViews()[0], p.cmdClose(), p.txtTo()};
            ASSERT_TRUE(tabTo(targets[where]));
            if (where == 3) {
                press({VK_MENU, 'C'});
            } else {
                press({VK_RETURN});
            }
            closed = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
        });
        EXPECT_TRUE(closed) << where;
    }
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(boxes.empty());
    // On Send, taken there on purpose, Enter presses Send: the question, answered No, and the window stays.
    bool open = false;
    withPreview([&](frmEmailPreview& p) {
        ASSERT_TRUE(tabTo(p.cmdSend()));
        press({VK_RETURN});
        pumpUntil([&] { return !boxes.empty(); }, 300);
        pumpUntil([&] { return false; }, 10);
        open = IsWindow(p.hwnd());
    });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(open);
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, SendAsksFirstNoKeepsTheWindowOpenAndYesSendsWhatIsShown) {
    startAndRun();
    bool openAfterNo = false, closedAfterYes = false;
    std::wstring shownBody;
    withPreview([&](frmEmailPreview& p) {
        press({VK_MENU, 'S'});
        pumpUntil([&] { return !boxes.empty(); }, 300);
        pumpUntil([&] { return false; }, 10);
        openAfterNo = IsWindow(p.hwnd()) && topModal() == p.hwnd();
        // The details hidden, then Send answered Yes: the hidden copies go, and the window closes.
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        shownBody = windowText(p.txtBody());
        ui.setMessageBoxHandler([&](const MessageBox& box) {
            boxes.push_back(box);
            return answer::kYes;
        });
        SendMessageW(p.hwnd(), WM_COMMAND, MAKEWPARAM(frmEmailPreview::kSendId, BN_CLICKED),
                     LPARAM(p.cmdSend()));
        closedAfterYes = pumpUntil([&] { return !IsWindow(p.hwnd()); }, 300);
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "WARNING: Your Nimbrel log will be emailed to " + modOutlook::Recipient(app) +
                                 ".\r\n\r\nDo you wish to continue?");
    EXPECT_EQ(boxes[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(closedAfterYes);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(widen(mail.sent[0].body), shownBody);
    EXPECT_EQ(mail.sent[0].body.find(kComputer), std::string::npos);
    EXPECT_EQ(main().status(), L"Email sent!");
}

TEST_F(Win32EmailPreview, WithEmailDisabledSendSaysSoAndTheWindowStays) {
    setting(Setting::DisableEmail, "1");
    startAndRun();
    bool open = false;
    withPreview([&](frmEmailPreview& p) {
        SendMessageW(p.cmdSend(), BM_CLICK, 0, 0);
        pumpUntil([&] { return false; }, 10);
        open = IsWindow(p.hwnd());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Email disabled!");
    EXPECT_TRUE(open);
    EXPECT_TRUE(mail.sent.empty());
}

TEST_F(Win32EmailPreview, AMegabyteLogIsShownWhole) {
    startAndRun();
    // A long run's log: 1 MB of rows, written at once.
    const std::string row = "Row\tvalue of a long run " + std::string(60, 'x') + "\r\n";
    std::string rows;
    while (rows.size() < 1024 * 1024) rows += row;
    // Past the main window's pane: the preview's own controls are what this is about.
    app.run.log.setObserver({});
    app.run.log.append(rows);
    withPreview([&](frmEmailPreview& p) {
        EmailPreviewPresenter expected(app);
        EXPECT_GT(windowText(p.txtBody()).size(), 1024u * 1024u);
        EXPECT_EQ(windowText(p.txtBody()), widen(expected.body()));
        // Hidden, the attachments are copies made from the whole document: each shown to its end.
        SendMessageW(p.chkHide(), BM_CLICK, 0, 0);
        expected.setHidePersonalDetails(true);
        EXPECT_EQ(windowText(p.txtBody()), widen(expected.body()));
        ASSERT_EQ(p.attachmentViews().size(), 2u);
        const std::wstring log = lineEndsAsLf(widen(expected.attachments()[0].text));
        EXPECT_GT(log.size(), 1000u * 1000u);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(0)), log);
        EXPECT_EQ(lineEndsAsLf(p.attachmentText(1)), log);
    });
}

// The message is what is read here: as opened, its box shows a good part of it, not a few lines, and as
// much as the attachments' pages get.
TEST_F(Win32EmailPreview, TheMessageBoxHasTheRoomTheWindowHas) {
    startAndRun();
    int lines = 0, bodyHeight = 0, pagesHeight = 0;
    withPreview([&](frmEmailPreview& p) {
        HDC dc = GetDC(p.txtBody());
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(p.txtBody(), WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(p.txtBody(), dc);
        RECT r{};
        SendMessageW(p.txtBody(), EM_GETRECT, 0, LPARAM(&r));
        lines = (r.bottom - r.top) / std::max<int>(1, tm.tmHeight);
        GetWindowRect(p.txtBody(), &r);
        bodyHeight = r.bottom - r.top;
        GetWindowRect(p.tabAttachments(), &r);
        pagesHeight = r.bottom - r.top;
    });
    EXPECT_GE(lines, 10);
    std::printf("the message box shows %d lines\n", lines);
    EXPECT_GE(bodyHeight + bodyHeight / 10, pagesHeight);
}

TEST_F(Win32EmailPreview, TheControlsLieInsideTheWindowApartAndTheirTextsFit) {
    startAndRun();
    auto check = [&](frmEmailPreview& p, const char* when) {
        RECT client{};
        GetClientRect(p.hwnd(), &client);
        RECT window{};
        GetWindowRect(p.hwnd(), &window);
        EXPECT_TRUE(inside(window, workAreaOf(p.hwnd()))) << when;
        std::vector<HWND> shown;
        for (HWND c = GetWindow(p.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c)) shown.push_back(c);
        auto rectOf = [&](HWND c) {
            RECT r{};
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, p.hwnd(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const std::vector<HWND>& views = p.attachmentViews();
        for (size_t i = 0; i < shown.size(); ++i) {
            const RECT a = rectOf(shown[i]);
            EXPECT_TRUE(inside(a, client)) << when << ": " << narrow(windowText(shown[i]));
            EXPECT_GT(a.right - a.left, 0);
            EXPECT_GT(a.bottom - a.top, 0);
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const bool page = std::find(views.begin(), views.end(), shown[i]) != views.end() ||
                                  std::find(views.begin(), views.end(), shown[j]) != views.end();
                const bool tabs = shown[i] == p.tabAttachments() || shown[j] == p.tabAttachments();
                RECT both{};
                const RECT b = rectOf(shown[j]);
                if (page && tabs) {
                    EXPECT_TRUE(
                        inside(page && shown[i] == p.tabAttachments() ? b : a, rectOf(p.tabAttachments())))
                        << when;
                    continue;
                }
                EXPECT_FALSE(IntersectRect(&both, &a, &b))
                    << when << ": " << narrow(windowText(shown[i])) << " / " << narrow(windowText(shown[j]));
            }
        }
        // Each caption fits its control, at the window's DPI.
        for (HWND c : {p.chkHide(), p.cmdSend(), p.cmdClose()}) {
            HDC dc = GetDC(c);
            HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(c, WM_GETFONT, 0, 0)));
            const std::wstring text = windowText(c);
            RECT need{0, 0, 0, 0};
            DrawTextW(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            const RECT r = rectOf(c);
            EXPECT_LT(need.right, r.right - r.left) << when << ": " << narrow(text);
            EXPECT_LE(need.bottom, r.bottom - r.top) << when << ": " << narrow(text);
        }
    };
    int fontBefore = 0, fontAfter = 0;
    withPreview([&](frmEmailPreview& p) {
        const int dpi = dpiOf(p.hwnd());
        check(p, "as opened");
        auto fontHeight = [&] {
            LOGFONTW lf{};
            GetObjectW(HFONT(SendMessageW(p.cmdSend(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
            return std::abs(int(lf.lfHeight));
        };
        fontBefore = fontHeight();
        // Made smaller by the user: everything still in place.
        SetWindowPos(p.hwnd(), nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
        check(p, "at its smallest");
        // Moved to a screen of another DPI: laid out again in proportion.
        const int other = dpi == 96 ? 192 : 96;
        RECT where{};
        GetWindowRect(p.hwnd(), &where);
        SendMessageW(p.hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), LPARAM(&where));
        fontAfter = fontHeight();
        if (other > dpi) check(p, "on a screen of another DPI");
        EXPECT_NEAR(double(fontAfter) / fontBefore, double(other) / dpi, 0.2);
    });
}

}  // namespace
}  // namespace nimbrel::win32
