#include "win32/frmLogs.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include <vector>

#include "win32/frmCompare.h"
#include "win32/frmLogDetails.h"
#include "win32/frmSession.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
constexpr int kGridId = 20;
}  // namespace

frmLogs::frmLogs(App& app, HWND owner) : app_(app), logs_(app, *this) {
    create(L"NimbrelLogs", widen(LogsList::kCaption).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    dpi_ = fitDpi(LogsList::kGridWidth / 15, LogsList::kGridHeight / 15 + 72);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    font_ = messageFont(dpi_);

    const auto& keys = LogsList::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    setFont(toolbar_, font_);

    const int gridWidth = twipsToPixels(LogsList::kGridWidth, dpi_);
    const int gridHeight = twipsToPixels(LogsList::kGridHeight, dpi_);
    grdLogs_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                        0, 0, gridWidth, gridHeight, hwnd_, HMENU(INT_PTR(kGridId)), instance, nullptr);
    setFont(grdLogs_, font_);
    ListView_SetExtendedListViewStyle(grdLogs_,
                                      LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    const int widths[LogsList::kColumns] = {LogsList::kNumberWidth, LogsList::kDateWidth,
                                            LogsList::filenameWidth(LogsList::kGridWidth),
                                            LogsList::kSizeWidth};
    for (int c = 0; c < LogsList::kColumns; ++c)
        addListColumn(grdLogs_, c, LogsList::kHeaders[c], twipsToPixels(widths[c], dpi_),
                      LogsList::columnRightAligned(c));

    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_, nullptr,
                                 instance, nullptr);
    setFont(statusBar_, font_);

    RECT tb{}, sb{};
    GetWindowRect(toolbar_, &tb);
    GetWindowRect(statusBar_, &sb);
    const int top = tb.bottom - tb.top;
    SetWindowPos(grdLogs_, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    setClientSize(hwnd_, gridWidth, top + gridHeight + (sb.bottom - sb.top), dpi_);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    centreOnOwner(hwnd_);

    setToolbarImages(toolbar_, keys, dpi_);
    logs_.Form_Load();
}

frmLogs::~frmLogs() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (font_) DeleteObject(font_);
}

void frmLogs::showModal() {
    SetFocus(grdLogs_);
    runModal(hwnd_);
}

int frmLogs::commandOf(std::string_view key) {
    const auto& keys = LogsList::kToolbarButtons;
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i].key) return kFirstToolbarCommand + int(i);
    return 0;
}

bool frmLogs::buttonEnabled(std::string_view key) const {
    return SendMessageW(toolbar_, TB_ISBUTTONENABLED, WPARAM(commandOf(key)), 0) != 0;
}

void frmLogs::enable(std::string_view key, bool enabled) {
    SendMessageW(toolbar_, TB_ENABLEBUTTON, WPARAM(commandOf(key)), MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void frmLogs::refresh() {
    refreshing_ = true;
    ListView_SetItemCountEx(grdLogs_, int(logs_.rowCount()), 0);
    ListView_SetItemState(grdLogs_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    enable("Open", logs_.openEnabled());
    enable("Clear", logs_.clearEnabled());
    enable("Compare", logs_.compareEnabled());
    if (logs_.selected() >= 0) {
        ListView_SetItemState(grdLogs_, logs_.selected(), LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(grdLogs_, 0, FALSE);
    }
    InvalidateRect(grdLogs_, nullptr, TRUE);
    refreshing_ = false;
}

void frmLogs::selectionToList() {
    if (refreshing_) return;
    logs_.select(ListView_GetNextItem(grdLogs_, -1, LVNI_FOCUSED | LVNI_SELECTED));
    std::vector<int> rows;
    for (int i = ListView_GetNextItem(grdLogs_, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(grdLogs_, i, LVNI_SELECTED))
        rows.push_back(i);
    logs_.selectRows(rows);
    enable("Compare", logs_.compareEnabled());
}

void frmLogs::showLogDetails() {
    frmLogDetails window(app_, hwnd_);
    window.showModal();
}

void frmLogs::showSession() {
    frmSession window(app_, hwnd_);
    window.showModal();
}

void frmLogs::showCompare(const std::string& olderPath, const std::string& newerPath) {
    frmCompare window(app_, olderPath, newerPath, hwnd_);
    window.showModal();
}

void frmLogs::closeWindow() { endModal(hwnd_); }

LRESULT frmLogs::notify(NMHDR& header) {
    if (header.hwndFrom != grdLogs_) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || item.iItem >= int(logs_.rowCount())) break;
            const LogRow& row = logs_.row(size_t(item.iItem));
            const std::string* cells[LogsList::kColumns] = {&row.number, &row.date, &row.filename, &row.size};
            cell_ = item.iSubItem >= 0 && item.iSubItem < LogsList::kColumns ? widen(*cells[item.iSubItem])
                                                                             : std::wstring();
            if (item.pszText && item.cchTextMax > 0) lstrcpynW(item.pszText, cell_.c_str(), item.cchTextMax);
            break;
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            selectionToList();
            break;
        case NM_DBLCLK: {
            const int row = reinterpret_cast<NMITEMACTIVATE&>(header).iItem;
            if (row >= 0) logs_.grdLogs_DblClick(row);
            break;
        }
        default:
            break;
    }
    return 0;
}

LRESULT frmLogs::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = LogsList::kToolbarButtons;
    if (const char* key = keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        Toolbar_ButtonClick(key);
        return 0;
    }
    if (msg == WM_NOTIFY) return notify(*reinterpret_cast<NMHDR*>(lParam));
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
