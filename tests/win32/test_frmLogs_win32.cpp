// The logs list and the log viewers it opens.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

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
    withLogsList([&](frmLogs& logs) {
        windowOverList = [&](HWND hwnd) {
            if (auto* session = windowObject<frmSession>(hwnd)) {
                sessionColons = detailRowColonsX(session->txtLog());
                SendMessageW(hwnd, WM_COMMAND, LogViewerWindow::kFirstToolbarCommand, 0);
            } else if (auto* details = windowObject<frmLogDetails>(hwnd)) {
                detailsColons = detailRowColonsX(details->txtLog());
                detailsText = details->text();
                SendMessageW(hwnd, WM_COMMAND, LogViewerWindow::kFirstToolbarCommand, 0);
            }
        };
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Current"), 0);
        ListView_SetItemState(logs.grdLogs(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(logs.hwnd(), WM_COMMAND, frmLogs::commandOf("Open"), 0);
    });
    for (const auto* colons : {&sessionColons, &detailsColons}) expectOneColumn(*colons);
    std::ifstream in(savedLogsNewestFirst()[0], std::ios::binary);
    EXPECT_EQ(withoutCr(detailsText), withoutCr(widen(std::string(std::istreambuf_iterator<char>(in), {}))));
}

}  // namespace
}  // namespace nimbrel::win32
