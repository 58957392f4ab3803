#include "win32/frmOptions.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
constexpr int kFirstControlId = 400;
}  // namespace

frmOptions::frmOptions(App& app, HWND owner) : presenter_(app, *this) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    create(L"NimbrelOptions", L"Options", style, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    dpi_ = fitDpi(420, 310);
    font_ = messageFont(dpi_);
    auto px = [this](int v) { return scaled(v, dpi_); };
    HINSTANCE instance = GetModuleHandleW(nullptr);

    const auto& keys = OptionsPresenter::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    setFont(toolbar_, font_);
    RECT tb{};
    GetWindowRect(toolbar_, &tb);
    const int top = tb.bottom - tb.top + px(10);
    const int width = px(420);

    auto frame = [&](const wchar_t* caption, int y, int h) {
        HWND f = CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, px(12), y,
                                 width - px(24), h, hwnd_, nullptr, instance, nullptr);
        setFont(f, font_);
        return f;
    };
    fraACCPAC_ = frame(L"ACCPAC", top, px(74));
    chkACCPAC_ = addCheckBox(Setting::DisableACCPAC, px(24), top + px(20), px(370));
    chkLogTimers_ = addCheckBox(Setting::LogTimers, px(24), top + px(44), px(370));
    const int second = top + px(84);
    fraGeneral_ = frame(L"General", second, px(128));
    chkSplash_ = addCheckBox(Setting::SplashScreen, px(24), second + px(20), px(180));
    chkEmail_ = addCheckBox(Setting::DisableEmail, px(214), second + px(20), px(180));
    chkAutoSend_ = addCheckBox(Setting::AutoSend, px(24), second + px(44), px(180));
    chkAutoClose_ = addCheckBox(Setting::AutoClose, px(214), second + px(44), px(180));
    lblEmail_ = CreateWindowExW(0, L"STATIC", widen(Describe(Setting::EmailTo).caption).c_str(),
                                WS_CHILD | WS_VISIBLE, px(24), second + px(72), px(370), px(16), hwnd_,
                                nullptr, instance, nullptr);
    setFont(lblEmail_, font_);
    txtEmail_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                        px(24), second + px(90), px(372), px(22), hwnd_,
                        HMENU(INT_PTR(kFirstControlId + int(Setting::EmailTo))), instance, nullptr);
    setFont(txtEmail_, font_);

    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                 nullptr, instance, nullptr);
    setFont(statusBar_, font_);
    RECT sb{};
    GetWindowRect(statusBar_, &sb);

    // The tool tips of the two flags that have one.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                            hwnd_, nullptr, instance, nullptr);
    for (Setting s : {Setting::AutoSend, Setting::AutoClose}) {
        static std::wstring texts[2];
        std::wstring& text = texts[s == Setting::AutoSend ? 0 : 1];
        text = widen(Describe(s).toolTip);
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = hwnd_;
        info.uId = UINT_PTR(checkBox(s));
        info.lpszText = text.data();
        SendMessageW(tips_, TTM_ADDTOOLW, 0, LPARAM(&info));
    }

    RECT r{0, 0, width, second + px(138) + (sb.bottom - sb.top)};
    AdjustWindowRectExForDpi(&r, GetWindowLongW(hwnd_, GWL_STYLE), FALSE, GetWindowLongW(hwnd_, GWL_EXSTYLE),
                             UINT(screenDpi_));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    centreOnOwner(hwnd_);
    presenter_.Form_Load();
}

frmOptions::~frmOptions() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (font_) DeleteObject(font_);
}

HWND frmOptions::addCheckBox(Setting setting, int x, int y, int width) {
    HWND box =
        CreateWindowExW(0, L"BUTTON", widen(Describe(setting).caption).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_3STATE, x, y, width, scaled(20, dpi_), hwnd_,
                        HMENU(INT_PTR(kFirstControlId + int(setting))), GetModuleHandleW(nullptr), nullptr);
    setFont(box, font_);
    return box;
}

void frmOptions::showModal() {
    Form_Activate();
    runModal(hwnd_);
}

namespace {
// A check box's state as a flag's value: 0 unchecked, 1 checked, 2 greyed.
int checkBoxValue(HWND box) {
    switch (SendMessageW(box, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED:
            return 1;
        case BST_INDETERMINATE:
            return 2;
        default:
            return 0;
    }
}
}  // namespace

HWND frmOptions::checkBox(Setting setting) const {
    switch (setting) {
        case Setting::LogTimers:
            return chkLogTimers_;
        case Setting::DisableACCPAC:
            return chkACCPAC_;
        case Setting::SplashScreen:
            return chkSplash_;
        case Setting::DisableEmail:
            return chkEmail_;
        case Setting::AutoSend:
            return chkAutoSend_;
        case Setting::AutoClose:
            return chkAutoClose_;
        case Setting::EmailTo:
            break;
    }
    return nullptr;
}

void frmOptions::setToolbarImages() {
    const auto& keys = OptionsPresenter::kToolbarButtons;
    win32::setToolbarImages(toolbar_, keys, dpi_);
}

void frmOptions::setFlag(Setting setting, int value) {
    SendMessageW(checkBox(setting), BM_SETCHECK,
                 value == 1   ? BST_CHECKED
                 : value == 2 ? BST_INDETERMINATE
                              : BST_UNCHECKED,
                 0);
}

int frmOptions::flag(Setting setting) { return checkBoxValue(checkBox(setting)); }

void frmOptions::setEmailTo(const std::string& text) {
    SetWindowTextW(txtEmail_, widen(text).c_str());
    SendMessageW(txtEmail_, EM_SETSEL, 0, 0);
}

std::string frmOptions::emailTo() { return narrow(windowText(txtEmail_)); }

void frmOptions::enableGeneral() {
    for (HWND w : {fraGeneral_, chkSplash_, chkEmail_, chkAutoSend_, chkAutoClose_, lblEmail_, txtEmail_})
        EnableWindow(w, TRUE);
}

void frmOptions::setAutoSendEnabled(bool enabled) { EnableWindow(chkAutoSend_, enabled); }

void frmOptions::setStatus(const std::string& text) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, LPARAM(widen(text).c_str()));
}

std::wstring frmOptions::status() const { return statusText(statusBar_); }

void frmOptions::closeWindow() { endModal(hwnd_); }

void frmOptions::Form_Activate() { presenter_.chkEmail_Click(); }

LRESULT frmOptions::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = OptionsPresenter::kToolbarButtons;
    if (const char* key = keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        Toolbar_ButtonClick(key);
        return 0;
    }
    switch (msg) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (HIWORD(wParam) == BN_CLICKED && id >= kFirstControlId) {
                HWND box = HWND(lParam);
                SendMessageW(
                    box, BM_SETCHECK,
                    OptionsPresenter::CheckBoxClicked(checkBoxValue(box)) ? BST_CHECKED : BST_UNCHECKED, 0);
                if (box == chkEmail_) Form_Activate();
                return 0;
            }
            break;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) Form_Activate();
            break;
        default:
            break;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
