// The Windows program's help: Help, Contents and FAQ's open the compiled help file beside the program in
// the HTML Help viewer, and a missing help file is named in the status bar. Runs under Wine on a virtual
// display with the Nimbrel.chm that the build compiled (NIMBREL_TEST_CHM).
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_config.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "platform/windows/backends.h"
#include "startup/startup.h"
#include "test_folder.h"
#include "win32/frmMain.h"
#include "win32/win32_ui.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {
namespace {

namespace fs = std::filesystem;

// The compiled help file of the build, as Wine names the Linux path.
fs::path builtHelpFile() {
    std::string path = "Z:" NIMBREL_TEST_CHM;
    for (char& c : path)
        if (c == '/') c = '\\';
    return fs::path(path);
}

BOOL CALLBACK collectHelpWindow(HWND hwnd, LPARAM out) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (std::wstring(cls) == L"HH Parent" && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
    return TRUE;
}

// The HTML Help viewer's top windows of this thread (the viewer runs in the caller's thread).
std::vector<HWND> helpWindows() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collectHelpWindow, LPARAM(&found));
    return found;
}

BOOL CALLBACK collectTree(HWND hwnd, LPARAM out) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (std::wstring(cls) == L"SysTreeView32") reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
    return TRUE;
}

// The width of the viewer's contents pane (its tree of topics).
int contentsWidth(HWND help) {
    std::vector<HWND> trees;
    EnumChildWindows(help, collectTree, LPARAM(&trees));
    if (trees.empty()) return 0;
    RECT r{};
    GetWindowRect(trees.front(), &r);
    return r.right - r.left;
}

void closeHelpWindows() {
    for (HWND hwnd : helpWindows()) SendMessageW(hwnd, WM_CLOSE, 0, 0);  // as its close box does
    pumpPending();
}

class TestSystemInfo : public platform::WindowsSystemInfo {
public:
    std::string folder;
    std::string programFolder() override { return folder; }
    std::string commandLine() override { return "noprocessing"; }  // the window without a run
};

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(builtHelpFile()))
            << builtHelpFile() << " is missing: build nimbrel_help";
        folder = freshTestFolder("nbhelp");
        system.folder = folder.string();
        WritePrivateProfileStringW(L"General", L"SplashScreen", L"0",
                                   (folder / "Nimbrel.ini").wstring().c_str());
        ui.setMessageBoxHandler([](const MessageBox&) { return answer::kNo; });
    }
    void TearDown() override {
        closeHelpWindows();
        ui.releaseWindows();
        pumpPending();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    frmMain& startMainWindow() {
        modStartup::Main(app);
        return *ui.mainWindow();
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

public:
    Help() {
        ui.attach(app, controller);
        app.endProgram = [] { FAIL() << "the program ended"; };
    }
};

TEST_F(Help, TheViewerOpensTheBuiltHelpFileAtItsContentsAndAtTheFaqPage) {
    for (const char* topic : {"", "faq.html"}) {
        SCOPED_TRACE(topic);
        EXPECT_TRUE(platform::win::htmlHelp(builtHelpFile().string(), topic));
        pumpPending();
        const std::vector<HWND> shown = helpWindows();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(windowText(shown.front()), L"Nimbrel Help");  // the help project's title
        closeHelpWindows();
    }
}

TEST_F(Help, TheViewerOpensNothingForAFileThatIsNotThere) {
    EXPECT_FALSE(platform::win::htmlHelp((folder / "Nimbrel.chm").string(), ""));
    EXPECT_TRUE(helpWindows().empty());
}

TEST_F(Help, ContentsAndFaqOpenTheHelpFileBesideTheProgram) {
    fs::copy_file(builtHelpFile(), folder / "Nimbrel.chm");
    frmMain& main = startMainWindow();
    const std::wstring before = main.status();
    for (MainCommand command : {MainCommand::Contents, MainCommand::FAQs}) {
        SendMessageW(main.hwnd(), WM_COMMAND, UINT(command), 0);
        pumpPending();
        const std::vector<HWND> shown = helpWindows();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(windowText(shown.front()), L"Nimbrel Help");
        EXPECT_EQ(main.status(), before);
        closeHelpWindows();
    }
}

// The viewer's window belongs to the main window: FAQ's with the help already open, the main window in
// front, brings it forward again; and it opens at its design size (730 x 593 at 96 DPI) for the DPI.
TEST_F(Help, TheHelpWindowIsOwnedByTheMainWindowComesForwardAndIsSizedForTheDpi) {
    fs::copy_file(builtHelpFile(), folder / "Nimbrel.chm");
    frmMain& main = startMainWindow();
    const std::wstring before = main.status();
    auto zOrder = [](HWND w) {
        int i = 0;
        for (HWND at = GetTopWindow(nullptr); at; at = GetWindow(at, GW_HWNDNEXT), ++i)
            if (at == w) return i;
        return -1;
    };
    SendMessageW(main.hwnd(), WM_COMMAND, UINT(MainCommand::Contents), 0);
    pumpPending();
    std::vector<HWND> shown = helpWindows();
    ASSERT_EQ(shown.size(), 1u);
    const HWND help = shown.front();
    EXPECT_EQ(GetWindow(help, GW_OWNER), main.hwnd());
    const int dpi = dpiOf(main.hwnd());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main.hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT r{};
    GetWindowRect(help, &r);
    EXPECT_GE(r.right - r.left,
              std::min<int>(MulDiv(730, dpi, 96), monitor.rcWork.right - monitor.rcWork.left))
        << "at " << dpi << " DPI";
    EXPECT_GE(r.bottom - r.top,
              std::min<int>(MulDiv(593, dpi, 96), monitor.rcWork.bottom - monitor.rcWork.top))
        << "at " << dpi << " DPI";
    // The contents pane grows with the DPI too, so that its titles are not cut.
    EXPECT_GE(contentsWidth(help), MulDiv(220, dpi, 96)) << "at " << dpi << " DPI";
    EXPECT_EQ(windowText(help), L"Nimbrel Help");

    SetForegroundWindow(main.hwnd());
    pumpPending();
    SendMessageW(main.hwnd(), WM_COMMAND, UINT(MainCommand::FAQs), 0);
    pumpPending();
    shown = helpWindows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), help);
    EXPECT_LT(zOrder(help), zOrder(main.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), help);
    EXPECT_EQ(main.status(), before);
}

// A help file that is there but that the viewer cannot show is named in the status bar.
TEST_F(Help, AHelpFileTheViewerCannotOpenIsNamedInTheStatusBar) {
    {
        std::ofstream out(folder / "Nimbrel.chm", std::ios::binary);
        out << "not a compiled help file";
    }
    frmMain& main = startMainWindow();
    SendMessageW(main.hwnd(), WM_COMMAND, UINT(MainCommand::Contents), 0);
    pumpPending();
    EXPECT_EQ(narrow(main.status()),
              "The help viewer could not open the help file: " + (folder / "Nimbrel.chm").string());
}

TEST_F(Help, AMissingHelpFileIsNamedInTheStatusBar) {
    frmMain& main = startMainWindow();
    for (MainCommand command : {MainCommand::Contents, MainCommand::FAQs}) {
        SendMessageW(main.hwnd(), WM_COMMAND, UINT(command), 0);
        pumpPending();
        EXPECT_EQ(narrow(main.status()), "Help file not found: " + (folder / "Nimbrel.chm").string());
        EXPECT_TRUE(helpWindows().empty());
    }
}

}  // namespace
}  // namespace nimbrel::win32
