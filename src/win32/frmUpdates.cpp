#include "win32/frmUpdates.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shlobj.h>

#include <algorithm>

#include "core/product.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
constexpr int kCVersionId = 30;
std::function<std::optional<std::string>(const std::string&)> g_savePathHandler;
}  // namespace

void frmUpdates::setSavePathHandler(std::function<std::optional<std::string>(const std::string&)> handler) {
    g_savePathHandler = std::move(handler);
}

frmUpdates::frmUpdates(App& app, HWND owner) : frmUpdates(app, Product::fullVersion(), owner) {}

frmUpdates::frmUpdates(App& app, std::string installedVersion, HWND owner)
    : presenter_(app, *this, reader_, std::move(installedVersion)) {
    create(L"NimbrelUpdates", widen(UpdatesPresenter::kCaption).c_str(),
           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
           owner, 100, 100);
    dpi_ = fitDpi(UpdatesPresenter::kWidth, UpdatesPresenter::kHeight);
    build();
}

frmUpdates::~frmUpdates() {
    if (!unloaded_) presenter_.Form_Unload();
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HFONT f : {font_, bold_})
        if (f) DeleteObject(f);
}

void frmUpdates::build() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    font_ = messageFont(dpi_);
    bold_ = boldOf(font_);
    const auto& keys = UpdatesPresenter::kToolbarButtons;
    toolbar_ = makeKeyedToolbar(hwnd_, keys, kFirstToolbarCommand, dpi_);
    setFont(toolbar_, font_);
    auto label = [&](const char* text, int id = 0) {
        HWND l = CreateWindowExW(0, L"STATIC", widen(text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0,
                                 0, hwnd_, HMENU(INT_PTR(id)), instance, nullptr);
        setFont(l, font_);
        return l;
    };
    lblInstalled_ = label(UpdatesPresenter::kInstalledLabel);
    lblIVersion_ = label("");
    lblCurrent_ = label(UpdatesPresenter::kAvailableLabel);
    lblCVersion_ = label("", kCVersionId);
    lblUpdate_ = label("");
    setFont(lblUpdate_, bold_);
    imgWarning_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 0, 0, hwnd_,
                                  nullptr, instance, nullptr);
    SendMessageW(imgWarning_, STM_SETICON, WPARAM(LoadIconW(nullptr, IDI_WARNING)), 0);
    lblWarning_ = label("");
    rtbChangeLog_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
        0, 0, hwnd_, nullptr, instance, nullptr);
    SendMessageW(rtbChangeLog_, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    SendMessageW(rtbChangeLog_, EM_EXLIMITTEXT, 0, UpdatesPresenter::kMaxChangeLogBytes);
    setFont(rtbChangeLog_, font_);
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_, nullptr,
                                 instance, nullptr);
    setFont(statusBar_, font_);
    // The progress bar lives in the status bar's second panel.
    progressBar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, statusBar_,
                                   nullptr, instance, nullptr);
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, 100);

    setClientSize(hwnd_, scaled(UpdatesPresenter::kWidth, dpi_), scaled(UpdatesPresenter::kHeight, dpi_),
                  dpi_);
    layout();
    centreOnOwner(hwnd_);
    setToolbarImages(toolbar_, keys, dpi_);
}

void frmUpdates::layout() {
    auto px = [this](int v) { return scaled(v, dpi_); };
    const ClientBand band = placeBars(hwnd_, toolbar_, statusBar_);
    const int parts[2] = {std::max(0, band.width - px(UpdatesPresenter::kProgressPanelWidth)), -1};
    SendMessageW(statusBar_, SB_SETPARTS, 2, LPARAM(parts));
    RECT panel{};
    SendMessageW(statusBar_, SB_GETRECT, 1, LPARAM(&panel));
    SetWindowPos(progressBar_, nullptr, panel.left + px(2), panel.top + px(2),
                 panel.right - panel.left - px(4), panel.bottom - panel.top - px(4),
                 SWP_NOZORDER | SWP_NOACTIVATE);

    const int left = px(14), labelWidth = px(120), width = band.width - 2 * left;
    int y = band.top + px(10);
    auto place = [](HWND w, int x, int top, int cx, int cy) {
        SetWindowPos(w, nullptr, x, top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(lblInstalled_, left, y, labelWidth, px(18));
    place(lblIVersion_, left + labelWidth + px(12), y, width - labelWidth - px(12), px(18));
    y += px(22);
    place(lblCurrent_, left, y, labelWidth, px(18));
    place(lblCVersion_, left + labelWidth + px(12), y, width - labelWidth - px(12), px(18));
    y += px(26);
    place(lblUpdate_, left, y, width, px(18));
    y += px(24);
    place(imgWarning_, left, y, px(32), px(32));
    place(lblWarning_, left + px(42), y, width - px(42), px(64));
    y += px(72);
    const int bottom = band.bottom - px(10);
    place(rtbChangeLog_, left, y, width, std::max(0, bottom - y));
}

void frmUpdates::showModal() {
    PostMessageW(hwnd_, kLoad, 0, 0);
    runModal(hwnd_);
}

std::wstring frmUpdates::status() const { return statusText(statusBar_); }

bool frmUpdates::downloadEnabled() const {
    return SendMessageW(toolbar_, TB_ISBUTTONENABLED, kFirstToolbarCommand, 0) != 0;
}

void frmUpdates::setInstalledVersion(const std::string& text) {
    SetWindowTextW(lblIVersion_, widen(text).c_str());
}

void frmUpdates::setAvailableVersion(const std::string& text, bool bold, bool red) {
    availableBold_ = bold;
    availableRed_ = red;
    setFont(lblCVersion_, bold ? bold_ : font_);
    SetWindowTextW(lblCVersion_, widen(text).c_str());
    InvalidateRect(lblCVersion_, nullptr, TRUE);
}

void frmUpdates::setHeadline(const std::string& text) { SetWindowTextW(lblUpdate_, widen(text).c_str()); }
void frmUpdates::setWarning(const std::string& text) { SetWindowTextW(lblWarning_, widen(text).c_str()); }
void frmUpdates::setWarningPictureVisible(bool visible) {
    ShowWindow(imgWarning_, visible ? SW_SHOWNA : SW_HIDE);
}
void frmUpdates::setChangeLogVisible(bool visible) {
    ShowWindow(rtbChangeLog_, visible ? SW_SHOWNA : SW_HIDE);
}

void frmUpdates::appendChangeLog(const std::string& text) {
    CHARRANGE end{-1, -1};
    SendMessageW(rtbChangeLog_, EM_EXSETSEL, 0, LPARAM(&end));
    SendMessageW(rtbChangeLog_, EM_REPLACESEL, FALSE, LPARAM(widen(text).c_str()));
    CHARRANGE start{0, 0};
    SendMessageW(rtbChangeLog_, EM_EXSETSEL, 0, LPARAM(&start));
}

void frmUpdates::setDownloadEnabled(bool enabled) {
    SendMessageW(toolbar_, TB_ENABLEBUTTON, kFirstToolbarCommand, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void frmUpdates::setStatus(const std::string& text) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, LPARAM(widen(text).c_str()));
}

void frmUpdates::setProgress(int percent) {
    highestProgress_ = std::max(highestProgress_, percent);
    SendMessageW(progressBar_, PBM_SETPOS, WPARAM(percent), 0);
}

void frmUpdates::setProgressVisible(bool visible) { ShowWindow(progressBar_, visible ? SW_SHOWNA : SW_HIDE); }

std::optional<std::string> frmUpdates::askSavePath(const std::string& proposedName,
                                                   const std::string& pattern) {
    if (g_savePathHandler) return g_savePathHandler(proposedName);
    std::wstring file = widen(proposedName);
    file.resize(std::max<size_t>(file.size() + 1, 32768), L'\0');
    // "Programs (*.exe)" then the pattern, each ended by a NUL, the list by a second one.
    std::wstring filter = widen(pattern) + L'\0' + widen(pattern) + L'\0' + L'\0';
    wchar_t downloads[MAX_PATH] = {};
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &known)) && known) {
        lstrcpynW(downloads, known, MAX_PATH);
        CoTaskMemFree(known);
    }
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = downloads[0] ? downloads : nullptr;
    ofn.lpstrTitle = L"Save As";
    ofn.lpstrDefExt = L"exe";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    file.resize(wcslen(file.c_str()));
    return narrow(file);
}

void frmUpdates::unload() {
    if (!unloaded_) {
        unloaded_ = true;
        presenter_.Form_Unload();
    }
    if (hwnd_ && IsWindow(hwnd_)) endModal(hwnd_);
}

LRESULT frmUpdates::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& keys = UpdatesPresenter::kToolbarButtons;
    if (const char* key = keyedWindowKey(msg, wParam, keys, kFirstToolbarCommand)) {
        presenter_.Toolbar_ButtonClick(key);
        return 0;
    }
    switch (msg) {
        case kLoad:
            presenter_.Form_Load();
            loaded_ = true;
            return 0;
        case WM_SIZE:
            layout();
            return 0;
        case WM_CTLCOLORSTATIC:
            if (HWND(lParam) == lblCVersion_ && availableRed_) {
                HDC dc = HDC(wParam);
                SetTextColor(dc, RGB(255, 0, 0));
                SetBkMode(dc, TRANSPARENT);
                return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        default:
            break;
    }
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
