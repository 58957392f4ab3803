#pragma once
// What the Win32 window tests share: the test doubles of the system and the fixture that starts the real
// windows under Wine on a virtual display and drives them with the messages a person's keys and menu
// choices send. Boxes are answered through the scripted message-box handler.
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
#include "support/file_manager_double.h"
#include "test_folder.h"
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
using TestFileSystem = test::RecordsFileManager<platform::WindowsFileSystem>;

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
inline void drainQueue() {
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
        folder = freshTestFolder("nbwin32");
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
    // The x of each detail row's colon ("Memory Load\t\t: 45%": a label, TABs, ": ") in a rich text box
    // of a log, from the control's own layout.
    static std::vector<int> detailRowColonsX(HWND edit) {
        std::vector<int> xs;
        const std::wstring text = richEditText(edit);
        size_t position = 0;  // the control counts a line end as one character
        for (size_t at = 0; at < text.size();) {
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
    }
    // Those of a whole log stand in one column.
    static void expectOneColumn(const std::vector<int>& colons) {
        ASSERT_GT(colons.size(), 30u);
        const auto [low, high] = std::minmax_element(colons.begin(), colons.end());
        EXPECT_LE(*high - *low, 1) << "colons from x " << *low << " to " << *high;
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

// Whether inner lies within outer.
inline bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace nimbrel::win32
