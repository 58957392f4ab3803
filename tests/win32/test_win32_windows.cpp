// The Win32 windows as a person meets them: start-up with the splash, the main window's run, F5, the
// menus, the pane's keyboard rule, Options and About, the logs list with its viewers, and AutoClose. Runs
// under Wine on a virtual display; boxes are answered through the scripted message-box handler.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "core/log_files.h"
#include "core/settings.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "platform/windows/backends.h"
#include "route_server.h"
#include "startup/startup.h"
#include "win32/frmAbout.h"
#include "win32/frmCompare.h"
#include "win32/frmLogDetails.h"
#include "win32/frmLogs.h"
#include "win32/frmMain.h"
#include "win32/frmOptions.h"
#include "win32/frmSession.h"
#include "win32/frmSplash.h"
#include "win32/frmUpdates.h"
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
