// The comparison of two logs.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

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

}  // namespace
}  // namespace nimbrel::win32
