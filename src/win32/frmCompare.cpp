#include "win32/frmCompare.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
// What a row of the list stands for (its item data): a section heading, or a difference with its change.
constexpr LPARAM kSectionRow = -1;
}  // namespace

frmCompare::frmCompare(App& app, const std::string& olderPath, const std::string& newerPath, HWND owner)
    : compare_(app, olderPath, newerPath) {
    create(L"NimbrelCompare", widen(ComparePresenter::kCaption).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    dpi_ = fitDpi(ComparePresenter::kListWidth / 15, ComparePresenter::kListHeight / 15 + 150);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    font_ = messageFont(dpi_);
    bold_ = boldOf(font_);
    auto px = [this](int v) { return scaled(v, dpi_); };

    const auto& keys = ComparePresenter::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    setFont(toolbar_, font_);
    RECT tb{};
    GetWindowRect(toolbar_, &tb);
    const int width = twipsToPixels(ComparePresenter::kListWidth, dpi_);
    const int listHeight = twipsToPixels(ComparePresenter::kListHeight, dpi_);
    int y = tb.bottom - tb.top + px(4);
    auto label = [&] {
        HWND l = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, px(6), y,
                                 width - px(12), px(18), hwnd_, nullptr, instance, nullptr);
        setFont(l, font_);
        y += px(20);
        return l;
    };
    lblOlder_ = label();
    lblNewer_ = label();
    y += px(4);

    lvwDifferences_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL, 0,
                        y, width, listHeight, hwnd_, nullptr, instance, nullptr);
    setFont(lvwDifferences_, font_);
    ListView_SetExtendedListViewStyle(lvwDifferences_,
                                      LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
    const int widths[3] = {twipsToPixels(ComparePresenter::kRowWidth, dpi_),
                           twipsToPixels(ComparePresenter::kOlderWidth, dpi_), 0};
    const int newer = width - widths[0] - widths[1] - GetSystemMetrics(SM_CXVSCROLL) - px(6);
    for (int c = 0; c < 3; ++c)
        addListColumn(lvwDifferences_, c, ComparePresenter::kColumns[c], c == 2 ? newer : widths[c]);
    y += listHeight + px(4);

    chkShowAll_ =
        CreateWindowExW(0, L"BUTTON", widen(ComparePresenter::kShowAllText).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, px(6), y, width - px(12),
                        px(20), hwnd_, HMENU(INT_PTR(kShowAllId)), instance, nullptr);
    setFont(chkShowAll_, font_);
    y += px(24);

    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_, nullptr,
                                 instance, nullptr);
    setFont(statusBar_, font_);
    RECT sb{};
    GetWindowRect(statusBar_, &sb);
    setClientSize(hwnd_, width, y + (sb.bottom - sb.top), dpi_);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    centreOnOwner(hwnd_);
    setToolbarImages(toolbar_, keys, dpi_);

    compare_.Form_Load();
    refresh();
}

frmCompare::~frmCompare() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HFONT f : {font_, bold_})
        if (f) DeleteObject(f);
}

void frmCompare::showModal() {
    SetFocus(lvwDifferences_);
    runModal(hwnd_);
}

std::wstring frmCompare::summary() const { return statusText(statusBar_); }

void frmCompare::refresh() {
    SetWindowTextW(lblOlder_, widen(compare_.olderHeading()).c_str());
    SetWindowTextW(lblNewer_, widen(compare_.newerHeading()).c_str());
    EnableWindow(chkShowAll_, !compare_.failed());
    SendMessageW(lvwDifferences_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(lvwDifferences_);
    int index = 0;
    auto add = [&](const std::string& first, LPARAM data) {
        const std::wstring text = widen(first);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        item.lParam = data;
        return int(SendMessageW(lvwDifferences_, LVM_INSERTITEMW, 0, LPARAM(&item)));
    };
    for (const auto& g : compare_.groups()) {
        add(g.section, kSectionRow);
        ++index;
        for (const auto& l : g.lines) {
            const int row = add(l.label, LPARAM(l.change));
            const std::wstring older = widen(l.older), newerText = widen(l.newer);
            ListView_SetItemText(lvwDifferences_, row, 1, const_cast<wchar_t*>(older.c_str()));
            ListView_SetItemText(lvwDifferences_, row, 2, const_cast<wchar_t*>(newerText.c_str()));
            ++index;
        }
    }
    sizeColumns();
    SendMessageW(lvwDifferences_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lvwDifferences_, nullptr, TRUE);
    SendMessageW(statusBar_, SB_SETTEXTW, 0, LPARAM(widen(compare_.summary()).c_str()));
}

void frmCompare::sizeColumns() {
    // The list's own measure of a text, and the room it leaves around one in a column.
    auto textWidth = [this](const std::wstring& text) {
        return int(SendMessageW(lvwDifferences_, LVM_GETSTRINGWIDTHW, 0, LPARAM(text.c_str()))) +
               scaled(14, dpi_);
    };
    std::array<int, 3> needed{};
    for (int c = 0; c < 3; ++c) needed[size_t(c)] = textWidth(widen(ComparePresenter::kColumns[c]));
    // The section headings span the row; the differences' texts size the columns.
    for (const auto& g : compare_.groups())
        for (const auto& l : g.lines) {
            needed[0] = std::max(needed[0], textWidth(widen(l.label)));
            needed[1] = std::max(needed[1], textWidth(widen(l.older)));
            needed[2] = std::max(needed[2], textWidth(widen(l.newer)));
        }
    RECT client{};
    GetClientRect(lvwDifferences_, &client);
    const int available = client.right - GetSystemMetricsForDpi(SM_CXVSCROLL, UINT(dpi_));
    const auto widths = ComparePresenter::ColumnWidths(needed, available, scaled(40, dpi_));
    for (int c = 0; c < 3; ++c) ListView_SetColumnWidth(lvwDifferences_, c, widths[size_t(c)]);
}

std::wstring frmCompare::rowText(int row) const {
    auto cell = [this, row](int column) {
        wchar_t text[2048] = {};
        ListView_GetItemText(lvwDifferences_, row, column, text, 2048);
        return std::wstring(text);
    };
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!ListView_GetItem(lvwDifferences_, &item)) return {};
    if (item.lParam == kSectionRow) return cell(0);
    std::wstring text;
    for (int c = 0; c < 3; ++c)
        text += (c ? L"\r\n" : L"") + widen(ComparePresenter::kColumns[c]) + L": " + cell(c);
    return text;
}

void frmCompare::drawSection(NMLVCUSTOMDRAW& draw) {
    // A heading across the whole row, in bold: the columns' widths are the differences'.
    const int row = int(draw.nmcd.dwItemSpec);
    RECT r{};
    ListView_GetItemRect(lvwDifferences_, row, &r, LVIR_BOUNDS);
    const bool selected = ListView_GetItemState(lvwDifferences_, row, LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == lvwDifferences_;
    FillRect(draw.nmcd.hdc, &r,
             GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
    wchar_t text[2048] = {};
    ListView_GetItemText(lvwDifferences_, row, 0, text, 2048);
    HGDIOBJ old = SelectObject(draw.nmcd.hdc, bold_);
    SetBkMode(draw.nmcd.hdc, TRANSPARENT);
    SetTextColor(draw.nmcd.hdc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT textRect{r.left + scaled(6, dpi_), r.top, r.right - scaled(4, dpi_), r.bottom};
    DrawTextW(draw.nmcd.hdc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(draw.nmcd.hdc, old);
}

LRESULT frmCompare::customDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (draw.nmcd.lItemlParam == kSectionRow) {
                drawSection(draw);
                return CDRF_SKIPDEFAULT;
            }
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const Change change = Change(draw.nmcd.lItemlParam);
            const bool grey = (draw.iSubItem == 1 && ComparePresenter::olderGreyed(change)) ||
                              (draw.iSubItem == 2 && ComparePresenter::newerGreyed(change));
            draw.clrText = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

LRESULT frmCompare::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = ComparePresenter::kToolbarButtons;
    if (keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        // Close is the window's one button.
        endModal(hwnd_);
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kShowAllId && HIWORD(wParam) == BN_CLICKED) {
        compare_.setShowAll(SendMessageW(chkShowAll_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        refresh();
        return 0;
    }
    if (msg == WM_NOTIFY) {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.hwndFrom == lvwDifferences_ && header.code == NM_CUSTOMDRAW)
            return customDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
        if (header.hwndFrom == lvwDifferences_ && header.code == LVN_GETINFOTIPW) {
            // The whole row, whatever its columns cut.
            auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
            if (tip.pszText && tip.cchTextMax > 0) {
                const std::wstring text = rowText(tip.iItem);
                lstrcpynW(tip.pszText, text.c_str(), tip.cchTextMax);
            }
            return 0;
        }
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
