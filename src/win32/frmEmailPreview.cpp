#include "win32/frmEmailPreview.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <string_view>

#include "logbrowser/log_viewer.h"
#include "win32/viewer_win32.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {

// The window's design size at 96 DPI; it grows with the DPI and may be resized.
constexpr int kWidth96 = 680, kHeight96 = 560;
// Room enough for a whole log in any viewer: a control's own limit would cut a large one short.
constexpr LPARAM kTextLimit = 256 * 1024 * 1024;

struct StreamSource {
    const std::string* bytes;
    size_t at = 0;
};

DWORD CALLBACK readRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto& source = *reinterpret_cast<StreamSource*>(cookie);
    const size_t n = std::min(size_t(std::max(wanted, 0L)), source.bytes->size() - source.at);
    std::copy_n(source.bytes->data() + source.at, n, buffer);
    source.at += n;
    *given = LONG(n);
    return 0;
}

int textWidth(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.right;
}

int fontHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return tm.tmHeight;
}

void place(HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

frmEmailPreview::frmEmailPreview(App& app, HWND owner) : presenter_(app) {
    LoadLibraryW(L"Msftedit.dll");
    create(L"NimbrelEmailPreview", widen(EmailPreviewPresenter::kTitle).c_str(),
           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    const int dpi = fitDpi(kWidth96, kHeight96);
    uiFont_ = messageFont(dpi);
    textFont_ =
        makeFixedPitchFont(widen(LogViewerLayout::kFontFace).c_str(), LogViewerLayout::kFontPoints, dpi);

    // In the Tab order: the fields from the top, the attachments, the check box and the buttons.
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    const DWORD field = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
    lblTo_ = addControl(0, L"STATIC", widen(EmailPreviewPresenter::kToLabel), label);
    txtTo_ = addControl(WS_EX_CLIENTEDGE, L"EDIT", L"", field);
    lblSubject_ = addControl(0, L"STATIC", widen(EmailPreviewPresenter::kSubjectLabel), label);
    txtSubject_ = addControl(WS_EX_CLIENTEDGE, L"EDIT", L"", field);
    lblBody_ = addControl(0, L"STATIC", widen(EmailPreviewPresenter::kBodyLabel), label);
    // The message holds the log: a log's box, as the .log page has, so that its colons line up too.
    txtBody_ = addControl(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                          field | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL);
    makeLogTextBox(txtBody_, textFont_);
    lblAttachments_ = addControl(0, L"STATIC", widen(EmailPreviewPresenter::kAttachmentsLabel), label);
    // The viewers lie inside the tab control and above it in the Z order (rebuildViews); the tab
    // control leaves them out of what it paints.
    tabs_ = addControl(0, WC_TABCONTROLW, L"",
                       WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN, kTabsId);
    lblNote_ = addControl(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX);
    const DWORD noMail = presenter_.canSend() ? 0 : WS_VISIBLE;
    lblNoMail_ =
        addControl(0, L"STATIC", widen(presenter_.noMailNote()), WS_CHILD | SS_LEFT | SS_NOPREFIX | noMail);
    chkHide_ = addControl(0, L"BUTTON", widen(EmailPreviewPresenter::kHideCaption),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kHideId);
    cmdShowFiles_ = addControl(0, L"BUTTON", widen(EmailPreviewPresenter::kShowFilesCaption),
                               WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | noMail, kShowFilesId);
    cmdSend_ = addControl(
        0, L"BUTTON", widen(EmailPreviewPresenter::kSendCaption),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (presenter_.canSend() ? 0 : WS_DISABLED),
        kSendId);
    // Close is the default button: Enter never sends by accident.
    cmdClose_ = addControl(0, L"BUTTON", widen(EmailPreviewPresenter::kCloseCaption),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kCloseId);

    SendMessageW(chkHide_, BM_SETCHECK, presenter_.hidePersonalDetails() ? BST_CHECKED : BST_UNCHECKED, 0);
    fill();
    setClientSize(hwnd_, scaled(kWidth96, dpi), openingHeight(dpi), dpi);
    layout();
    centreOnOwner(hwnd_);
}

int frmEmailPreview::openingHeight(int dpi) const {
    // The message and its attachments are read here: the window takes three quarters of the screen's
    // height where that is more than its design size.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const int design = scaled(kHeight96, dpi);
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) return design;
    const int frame = scaled(40, dpi);  // the caption and the borders
    return std::max<int>(design, (monitor.rcWork.bottom - monitor.rcWork.top) * 3 / 4 - frame);
}

frmEmailPreview::~frmEmailPreview() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HFONT f : {uiFont_, textFont_})
        if (f) DeleteObject(f);
}

HWND frmEmailPreview::addControl(DWORD exStyle, const wchar_t* className, const std::wstring& text,
                                 DWORD style, int id) {
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), style, 0, 0, 0, 0, hwnd_,
                                   HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    setFont(control, uiFont_);
    SetWindowSubclass(control, KeysProc, 1, DWORD_PTR(this));
    return control;
}

void frmEmailPreview::showModal() {
    focus_ = cmdClose_;
    runModal(hwnd_);
}

void frmEmailPreview::rebuildViews() {
    for (HWND v : views_) DestroyWindow(v);
    views_.clear();
    TabCtrl_DeleteAllItems(tabs_);
    HWND after = lblAttachments_;
    const auto& attachments = presenter_.attachments();
    for (size_t i = 0; i < attachments.size(); ++i) {
        const auto& a = attachments[i];
        const std::wstring name = widen(a.name);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        SendMessageW(tabs_, TCM_INSERTITEMW, WPARAM(i), LPARAM(&item));
        // The .rtf as it renders; the .log as it reads, as the log viewers show it: in the fixed-pitch font
        // without word wrap, its detail rows' colons in one column.
        const DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                            ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;
        HWND view = addControl(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"", style);
        if (a.rich) {
            SendMessageW(view, EM_EXLIMITTEXT, 0, kTextLimit);
            SendMessageW(view, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
            // Off the right edge rather than wrapped, as the saved document's rows are.
            SendMessageW(view, EM_SETTARGETDEVICE, 0, 1);
        } else {
            makeLogTextBox(view, textFont_);
        }
        SetWindowPos(view, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = view;
        views_.push_back(view);
    }
}

void frmEmailPreview::fill() {
    const int shown = std::max(shownAttachment(), 0);
    const auto& attachments = presenter_.attachments();
    bool same = attachments.size() == views_.size();
    for (size_t i = 0; same && i < attachments.size(); ++i) {
        wchar_t name[MAX_PATH] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name;
        item.cchTextMax = MAX_PATH;
        SendMessageW(tabs_, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
        same = widen(attachments[i].name) == name;
    }
    // Hidden or shown again, a text keeps the line it was scrolled to: the person compares the two.
    std::vector<LRESULT> lines{SendMessageW(txtBody_, EM_GETFIRSTVISIBLELINE, 0, 0)};
    for (HWND v : views_) lines.push_back(same ? SendMessageW(v, EM_GETFIRSTVISIBLELINE, 0, 0) : 0);
    if (!same) rebuildViews();

    SetWindowTextW(txtTo_, widen(presenter_.recipient()).c_str());
    SetWindowTextW(txtSubject_, widen(presenter_.subject()).c_str());
    setLogText(txtBody_, presenter_.body(), textFont_, layoutDpi_);
    scrollToLine(txtBody_, lines[0]);
    for (size_t i = 0; i < attachments.size(); ++i) {
        const auto& a = attachments[i];
        HWND view = views_[i];
        if (a.rich) {
            StreamSource source{&a.text};
            EDITSTREAM stream{DWORD_PTR(&source), 0, readRtf};
            SendMessageW(view, EM_STREAMIN, SF_RTF, LPARAM(&stream));
        } else {
            setLogText(view, a.text, textFont_, layoutDpi_);
        }
        scrollToLine(view, i + 1 < lines.size() ? lines[i + 1] : 0);
    }
    SetWindowTextW(lblNote_, widen(presenter_.attachmentsNote()).c_str());
    const bool none = attachments.empty();
    ShowWindow(tabs_, none ? SW_HIDE : SW_SHOWNA);
    ShowWindow(lblNote_, none ? SW_SHOWNA : SW_HIDE);
    showAttachment(std::min(shown, int(attachments.size()) - 1));
}

void frmEmailPreview::scrollToLine(HWND edit, LRESULT line) {
    // The caret at the start of that line, and that line at the top.
    const LRESULT at = std::max<LRESULT>(SendMessageW(edit, EM_LINEINDEX, WPARAM(line), 0), 0);
    CHARRANGE range{LONG(at), LONG(at)};
    SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&range));
    POINT top{};
    SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&top), LPARAM(at));
    POINT scrolled{};
    SendMessageW(edit, EM_GETSCROLLPOS, 0, LPARAM(&scrolled));
    POINT wanted{0, std::max(0L, scrolled.y + top.y - 1)};
    SendMessageW(edit, EM_SETSCROLLPOS, 0, LPARAM(&wanted));
}

int frmEmailPreview::shownAttachment() const {
    return views_.empty() ? -1 : int(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
}

void frmEmailPreview::showAttachment(int index) {
    if (index < 0 || index >= int(views_.size())) return;
    HWND focus = GetFocus();
    const bool viewFocused = std::find(views_.begin(), views_.end(), focus) != views_.end();
    SendMessageW(tabs_, TCM_SETCURSEL, WPARAM(index), 0);
    for (size_t i = 0; i < views_.size(); ++i) ShowWindow(views_[i], int(i) == index ? SW_SHOWNA : SW_HIDE);
    // The keyboard stays on the viewer when it was there.
    if (viewFocused) SetFocus(views_[size_t(index)]);
}

std::wstring frmEmailPreview::bodyText() const { return richEditText(txtBody_); }

std::wstring frmEmailPreview::attachmentText(size_t index) const {
    if (index >= views_.size()) return {};
    return richEditText(views_[index]);
}

void frmEmailPreview::layout() {
    if (!cmdClose_) return;  // still being made
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dpi = layoutDpi_;
    auto px = [dpi](int v) { return scaled(v, dpi); };
    const int width = client.right, height = client.bottom;
    const int margin = px(10), gap = px(6);
    const int textHeight = fontHeight(txtTo_);
    const int fieldHeight = textHeight + px(8);
    const int buttonHeight = std::max(px(25), textHeight + px(10));
    int labelWidth = 0;
    for (HWND l : {lblTo_, lblSubject_}) labelWidth = std::max(labelWidth, textWidth(l, windowText(l)));
    labelWidth += px(10);

    int y = margin;
    for (auto [l, f] : {std::pair{lblTo_, txtTo_}, std::pair{lblSubject_, txtSubject_}}) {
        place(l, margin, y + (fieldHeight - textHeight) / 2, labelWidth, textHeight);
        place(f, margin + labelWidth, y, width - 2 * margin - labelWidth, fieldHeight);
        y += fieldHeight + gap;
    }

    int bottom = height - margin - buttonHeight;
    int buttonWidth = px(80);
    for (HWND b : {cmdSend_, cmdClose_})
        buttonWidth = std::max(buttonWidth, textWidth(b, windowText(b)) + px(20));
    place(cmdClose_, width - margin - buttonWidth, bottom, buttonWidth, buttonHeight);
    place(cmdSend_, width - margin - 2 * buttonWidth - gap, bottom, buttonWidth, buttonHeight);
    int buttonsLeft = width - margin - 2 * buttonWidth - gap;
    if (!presenter_.canSend()) {  // the window itself may not be shown yet
        const int showWidth =
            std::max(buttonWidth, textWidth(cmdShowFiles_, windowText(cmdShowFiles_)) + px(20));
        buttonsLeft -= gap + showWidth;
        place(cmdShowFiles_, buttonsLeft, bottom, showWidth, buttonHeight);
    }
    const int boxWidth = textWidth(chkHide_, windowText(chkHide_)) +
                         GetSystemMetricsForDpi(SM_CXMENUCHECK, UINT(dpi)) + px(12);
    place(chkHide_, margin, bottom, std::max(0, std::min(boxWidth, buttonsLeft - gap - margin)),
          buttonHeight);
    if (!presenter_.canSend()) {
        // The line without a mail program, wrapped to the window's width, above the buttons.
        RECT need{0, 0, width - 2 * margin, 0};
        const std::wstring note = windowText(lblNoMail_);
        HDC dc = GetDC(lblNoMail_);
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(lblNoMail_, WM_GETFONT, 0, 0)));
        DrawTextW(dc, note.c_str(), int(note.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(lblNoMail_, dc);
        const int noteHeight = need.bottom - need.top;
        bottom -= gap + noteHeight;
        place(lblNoMail_, margin, bottom, width - 2 * margin, noteHeight);
    }

    // The body and the attachments share the room between the fields and the buttons, half each.
    const int labelRow = textHeight + px(3);
    const int room = std::max(bottom - gap - y - 2 * labelRow - gap, 2 * fieldHeight);
    const int bodyHeight = room / 2;
    place(lblBody_, margin, y, width - 2 * margin, textHeight);
    y += labelRow;
    place(txtBody_, margin, y, width - 2 * margin, bodyHeight);
    y += bodyHeight + gap;
    place(lblAttachments_, margin, y, width - 2 * margin, textHeight);
    y += labelRow;
    const int attachmentsHeight = std::max(bottom - gap - y, fieldHeight);
    place(tabs_, margin, y, width - 2 * margin, attachmentsHeight);
    place(lblNote_, margin, y, width - 2 * margin, attachmentsHeight);
    RECT page{margin, y, width - margin, y + attachmentsHeight};
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, LPARAM(&page));
    for (HWND v : views_) place(v, page.left, page.top, page.right - page.left, page.bottom - page.top);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void frmEmailPreview::send() {
    if (presenter_.send()) close();
}

void frmEmailPreview::close() {
    if (closing_) return;
    closing_ = true;
    endModal(hwnd_);
}

LRESULT CALLBACK frmEmailPreview::KeysProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    auto* self = reinterpret_cast<frmEmailPreview*>(data);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (msg) {
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(control, msg, wParam, lParam);
            if (auto* m = reinterpret_cast<MSG*>(lParam); m && m->message == WM_KEYDOWN) {
                // Ctrl+Tab turns the attachments' pages, wherever the keyboard is.
                if (m->wParam == VK_TAB && ctrl && self->views_.size() > 1) return code | DLGC_WANTMESSAGE;
                // Tab, Enter and Escape are the window's in every control, as in a dialog: Tab moves on,
                // Enter presses the default button (Close), Escape closes.
                if (m->wParam == VK_TAB) code &= ~LRESULT(DLGC_WANTTAB | DLGC_WANTMESSAGE);
                if (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) code &= ~LRESULT(DLGC_WANTMESSAGE);
                // Enter on Send, where the keyboard was taken on purpose, presses it, as on any
                // focused button; everywhere else it presses Close.
                if (m->wParam == VK_RETURN && control == self->cmdSend_) return code | DLGC_WANTMESSAGE;
            }
            // Tabbing into a long text leaves its caret and scroll where they were, rather than selecting
            // it all and jumping to its end.
            if (control == self->txtBody_ ||
                std::find(self->views_.begin(), self->views_.end(), control) != self->views_.end())
                code &= ~LRESULT(DLGC_HASSETSEL);
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_TAB && ctrl && self->views_.size() > 1) {
                const int count = int(self->views_.size());
                const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
                self->showAttachment((std::max(self->shownAttachment(), 0) + step) % count);
                return 0;
            }
            if (wParam == VK_RETURN && control == self->cmdSend_) {
                PostMessageW(self->hwnd_, WM_COMMAND, MAKEWPARAM(kSendId, BN_CLICKED), LPARAM(control));
                return 0;
            }
            break;
        case WM_CHAR:
            if ((wParam == L'\t' && ctrl) || (wParam == L'\r' && control == self->cmdSend_)) return 0;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(control, KeysProc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(control, msg, wParam, lParam);
}

LRESULT frmEmailPreview::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kCloseId:
                    close();
                    return 0;
                case kSendId:
                    if (HIWORD(wParam) == BN_CLICKED) send();
                    return 0;
                case kShowFilesId:
                    if (HIWORD(wParam) == BN_CLICKED && !presenter_.showLogFiles()) {
                        SetWindowTextW(
                            lblNoMail_,
                            widen(presenter_.noMailNote() + "\r\n" + presenter_.showFilesProblem()).c_str());
                        layout();
                    }
                    return 0;
                case kHideId:
                    if (HIWORD(wParam) == BN_CLICKED) {
                        presenter_.setHidePersonalDetails(SendMessageW(chkHide_, BM_GETCHECK, 0, 0) ==
                                                          BST_CHECKED);
                        fill();
                    }
                    return 0;
                default:
                    break;
            }
            break;
        case WM_NOTIFY:
            if (auto* n = reinterpret_cast<NMHDR*>(lParam);
                n->hwndFrom == tabs_ && n->code == TCN_SELCHANGE) {
                showAttachment(int(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
                return 0;
            }
            break;
        case WM_CLOSE:
            close();
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: the keyboard goes back to the control that had it (at first, Close).
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND f = GetFocus(); f && IsChild(hwnd, f)) focus_ = f;
            } else {
                SetFocus(focus_ && IsWindow(focus_) && IsWindowVisible(focus_) ? focus_ : cmdClose_);
            }
            return 0;
        // The controls ask the window as they would ask a dialog: for the next control, and the default
        // button.
        case WM_NEXTDLGCTL: {
            HWND next = LOWORD(lParam) ? HWND(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            if (next) SetFocus(next);
            return 0;
        }
        case DM_GETDEFID:
            return MAKELRESULT(kCloseId, DC_HASDEFID);
        case WM_SIZE:
            layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
            info.ptMinTrackSize = {scaled(440, layoutDpi_), scaled(380, layoutDpi_)};
            return 0;
        }
        case WM_DPICHANGED:
            WindowBase::handle(hwnd, msg, wParam, lParam);
            layout();
            return 0;
        default:
            break;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
