#include "win32/frmAbout.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include "platform/windows/shell.h"
#include "win32/resources.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

frmAbout::frmAbout(App& app, HWND owner) : presenter_(app, *this) {
    create(L"NimbrelAbout", L"About", WS_POPUP | WS_CAPTION | WS_SYSMENU,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, 100, 100);
    dpi_ = fitDpi(500, 330);
    auto px = [this](int v) { return scaled(v, dpi_); };
    HINSTANCE instance = GetModuleHandleW(nullptr);

    const auto& keys = AboutPresenter::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    HFONT ui = messageFont(dpi_);
    setFont(toolbar_, ui);
    RECT tb{};
    GetWindowRect(toolbar_, &tb);
    const int top = tb.bottom - tb.top + px(12);

    picture_ = loadIconScaledDown(instance, IDI_NIMBREL, px(96));
    imgPicture_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZECONTROL,
                                  px(14), top, px(96), px(96), hwnd_, nullptr, instance, nullptr);
    SendMessageW(imgPicture_, STM_SETICON, WPARAM(picture_), 0);

    fonts_[0] = ui;
    fonts_[1] = makeFont(L"Arial", 16, true, dpi_);
    fonts_[2] = makeFont(L"Arial", 10, false, dpi_);
    fonts_[3] = makeFont(L"Arial", 9, false, dpi_);
    fonts_[4] = makeFont(L"Arial", 8, false, dpi_);
    // Two frames, as the Qt window has them: the details, and the warning below them.
    const int frameLeft = px(118), frameWidth = px(372), inset = px(10);
    const int left = frameLeft + inset, width = frameWidth - 2 * inset;
    auto frame = [&](int top, int height) {
        HWND f = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, frameLeft, top,
                                 frameWidth, height, hwnd_, nullptr, instance, nullptr);
        setFont(f, ui);
        return f;
    };
    int y = top + px(12);
    auto label = [&](const wchar_t* text, HFONT font, int height) {
        HWND l = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, left, y,
                                 width, height, hwnd_, nullptr, instance, nullptr);
        setFont(l, font);
        y += height + px(6);
        return l;
    };
    const int detailsTop = top;
    fraDetails_ = frame(detailsTop, 0);
    lblProductName_ = label(L"Product", fonts_[1], px(28));
    lblVersion_ = label(L"Version", fonts_[2], px(18));
    lblDesc_ = label(L"Description", fonts_[2], px(18));
    lblCopyright_ = label(L"COPYRIGHT", fonts_[3], px(32));
    SetWindowPos(fraDetails_, nullptr, 0, 0, frameWidth, y - detailsTop, SWP_NOMOVE | SWP_NOZORDER);
    y += px(6);
    const int warningTop = y;
    fraWarning_ = frame(warningTop, 0);
    y += px(12);
    lblWarning_ = label(widen(AboutPresenter::WarningText()).c_str(), fonts_[4], px(78));
    SetWindowPos(fraWarning_, nullptr, 0, 0, frameWidth, y - warningTop, SWP_NOMOVE | SWP_NOZORDER);

    RECT r{0, 0, frameLeft + frameWidth + px(10), y + px(10)};
    AdjustWindowRectExForDpi(&r, GetWindowLongW(hwnd_, GWL_STYLE), FALSE, GetWindowLongW(hwnd_, GWL_EXSTYLE),
                             UINT(screenDpi_));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    centreOnOwner(hwnd_);
    presenter_.Form_Load();
}

frmAbout::~frmAbout() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HFONT f : fonts_)
        if (f) DeleteObject(f);
    if (picture_) DestroyIcon(picture_);
}

void frmAbout::showModal() { runModal(hwnd_); }

void frmAbout::setToolbarImages() {
    const auto& keys = AboutPresenter::kToolbarButtons;
    win32::setToolbarImages(toolbar_, keys, dpi_);
}
void frmAbout::setProductName(const std::string& text) {
    SetWindowTextW(lblProductName_, widen(text).c_str());
}
void frmAbout::setVersion(const std::string& text) { SetWindowTextW(lblVersion_, widen(text).c_str()); }
void frmAbout::setDescription(const std::string& text) { SetWindowTextW(lblDesc_, widen(text).c_str()); }
void frmAbout::setCopyright(const std::string& text) { SetWindowTextW(lblCopyright_, widen(text).c_str()); }
void frmAbout::closeWindow() { endModal(hwnd_); }
// The website opens maximised, a page to read rather than a window beside the program.
void frmAbout::openWebAddress(const std::string& url) { platform::win::shellOpen(url, true); }

LRESULT frmAbout::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = AboutPresenter::kToolbarButtons;
    if (const char* key = keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        Toolbar_ButtonClick(key);
        return 0;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
