#include "win32/frmMain.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <string>

#include "core/app.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "platform/windows/shell.h"
#include "win32/frmAbout.h"
#include "win32/frmEmailPreview.h"
#include "win32/frmLogs.h"
#include "win32/frmNotifyIcon.h"
#include "win32/frmOptions.h"
#include "win32/frmUpdates.h"
#include "win32/output_pane_win32.h"
#include "win32/resources.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
constexpr const wchar_t* kShortcutGap = L"  ";
constexpr int kPaneId = 10, kProgressId = 11, kPictureId = 12, kStatusId = 13;

PaneKey paneKey(WPARAM vk) {
    switch (vk) {
        case VK_CONTROL:
            return PaneKey::Control;
        case 'Z':
            return PaneKey::Z;
        case 'X':
            return PaneKey::X;
        case 'C':
            return PaneKey::C;
        case 'V':
            return PaneKey::V;
        case VK_INSERT:
            return PaneKey::Insert;
        default:
            return PaneKey::Other;
    }
}

WORD virtualKeyOf(MenuShortcut s) {
    switch (s) {
        case MenuShortcut::F1:
            return VK_F1;
        case MenuShortcut::F5:
            return VK_F5;
        case MenuShortcut::None:
            break;
    }
    return 0;
}

// One of the program's windows, shown modally.
template <class Window>
void showWindow(App& app, HWND owner) {
    Window window(app, owner);
    window.showModal();
}
}  // namespace

frmMain::frmMain(App& app, MainPresenter& presenter) : app_(app), presenter_(presenter) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    icon_ = HICON(LoadImageW(instance, MAKEINTRESOURCEW(IDI_NIMBREL), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                             GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = HICON(LoadImageW(instance, MAKEINTRESOURCEW(IDI_NIMBREL), IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    buildMenus();
    // The layout fixes the window's size (applyLayout): no sizing border, no maximise button.
    create(kClassName, widen(App::productName()).c_str(),
           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, nullptr, 640, 480,
           menuBar_);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, LPARAM(icon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(smallIcon_));
    setDpi(dpiOf(hwnd_));
    createChildren();
    notifyIcon_ = std::make_unique<frmNotifyIcon>(hwnd_, smallIcon_);
    notifyIcon_->Activate = [this] { notifyIcon_->Restore(true); };
    notifyIcon_->ContextMenu = [this] { showSystemMenu(); };
    // A click and the balloon's own events ask nothing of the main window.
    notifyIcon_->Click = [] {};
    notifyIcon_->BalloonClick = [] {};
    notifyIcon_->BalloonDismissed = [] {};
    pane_ = std::make_unique<OutputPane>(txtOutput_, app_.run.log);
    setMainAccelerators(hwnd_, accelerators_);
    applyLayout();
}

frmMain::~frmMain() {
    pane_.reset();
    notifyIcon_.reset();
    setMainAccelerators(nullptr, nullptr);
    // Before the menus, fonts and icons it uses go.
    if (hwnd_ && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (mnuSys_) DestroyMenu(mnuSys_);
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    for (HGDIOBJ o : {HGDIOBJ(banner_), HGDIOBJ(statusFont_)})
        if (o) DeleteObject(o);
    if (icon_) DestroyIcon(icon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void frmMain::buildMenus() {
    menuBar_ = CreateMenu();
    std::vector<ACCEL> accelerators;
    for (const MainMenu& m : MainMenus()) {
        HMENU menu = CreatePopupMenu();
        for (const MainMenuItem& i : m.items) {
            if (i.separator()) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            std::wstring caption = widen(i.caption);
            const std::string keys = ShortcutText(i.shortcut);
            // The shortcut column starts just after the menu's widest caption; with the widest caption's
            // own shortcut ("Refresh", F5) a menu would draw the two as one word without the spaces.
            if (!keys.empty()) caption += L"\t" + std::wstring(kShortcutGap) + widen(keys);
            AppendMenuW(menu, MF_STRING, UINT_PTR(i.command), caption.c_str());
            if (WORD vk = virtualKeyOf(i.shortcut)) accelerators.push_back({FVIRTKEY, vk, WORD(i.command)});
        }
        if (m.inMenuBar) {
            AppendMenuW(menuBar_, MF_POPUP, UINT_PTR(menu), widen(m.caption).c_str());
        } else {
            mnuSys_ = menu;
        }
    }
    accelerators_ = CreateAcceleratorTableW(accelerators.data(), int(accelerators.size()));
}

void frmMain::createChildren() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    txtOutput_ = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                                 WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                                     ES_AUTOVSCROLL | ES_NOHIDESEL | ES_SAVESEL,
                                 0, 0, 0, 0, hwnd_, HMENU(INT_PTR(kPaneId)), instance, nullptr);
    SendMessageW(txtOutput_, EM_SETTEXTMODE, TM_RICHTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    SendMessageW(txtOutput_, EM_EXLIMITTEXT, 0, 64 * 1024 * 1024);
    SetWindowSubclass(txtOutput_, PaneProc, 1, DWORD_PTR(this));

    progressBar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, hwnd_,
                                   HMENU(INT_PTR(kProgressId)), instance, nullptr);
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, 100);

    picture1_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE,
                        0, 0, 0, 0, hwnd_, HMENU(INT_PTR(kPictureId)), instance, nullptr);
    loadPicture();

    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                 HMENU(INT_PTR(kStatusId)), instance, nullptr);
}

void frmMain::loadPicture() {
    if (banner_) DeleteObject(banner_);
    // The banner is drawn for 96 DPI: larger screens get it scaled as the rest of the window, and less
    // where the window would not fit the work area, the layout's margins included.
    SIZE natural{};
    HBITMAP original = loadPngBitmap(IDR_BANNER_PNG, &natural);
    banner_ = original;
    const int frame = 2 * GetSystemMetrics(SM_CXEDGE);
    // The layout makes the window (its frame included) the picture box and the margins wide and high.
    const MainLayout margins = LayoutMainWindow(0, 0, 0, 0);
    const int extraWidth = twipsToPixels(margins.window.width, dpi_) + frame;
    const int extraHeight = twipsToPixels(margins.window.height, dpi_) + frame;
    const SIZE size = fittingPictureSize(natural, dpi_, workAreaOf(hwnd_), extraWidth, extraHeight);
    fit_ = natural.cx > 0 ? std::min(1.0, size.cx / (natural.cx * dpi_ / 96.0)) : 1.0;
    if (original && (size.cx != natural.cx || size.cy != natural.cy)) {
        const int w = size.cx, h = size.cy;
        HDC screen = GetDC(nullptr);
        HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
        HBITMAP big = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ oldFrom = SelectObject(from, original), oldTo = SelectObject(to, big);
        SetStretchBltMode(to, HALFTONE);
        StretchBlt(to, 0, 0, w, h, from, 0, 0, natural.cx, natural.cy, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        ReleaseDC(nullptr, screen);
        DeleteObject(original);
        banner_ = big;
    }
    SendMessageW(picture1_, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(banner_));
    const SIZE s = bitmapSize(banner_);
    SetWindowPos(picture1_, nullptr, 0, 0, s.cx + frame, s.cy + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmMain::applyLayout() {
    if (layingOut_ || IsIconic(hwnd_)) return;
    layingOut_ = true;
    // Centred in the work area, so that the task bar never covers the window.
    const RECT screen = workAreaOf(hwnd_);
    RECT pic{};
    GetWindowRect(picture1_, &pic);
    const MainLayout l = LayoutMainWindow(
        pixelsToTwips(pic.right - pic.left, dpi_), pixelsToTwips(pic.bottom - pic.top, dpi_),
        pixelsToTwips(screen.right - screen.left, dpi_), pixelsToTwips(screen.bottom - screen.top, dpi_));
    // The layout's sizes are those of the whole window, its frame included, as Win32 sizes are.
    SetWindowPos(hwnd_, nullptr, screen.left + twipsToPixels(l.window.left, dpi_),
                 screen.top + twipsToPixels(l.window.top, dpi_), twipsToPixels(l.window.width, dpi_),
                 twipsToPixels(l.window.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(picture1_, nullptr, twipsToPixels(l.pictureLeft, dpi_), twipsToPixels(l.pictureTop, dpi_), 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(progressBar_, nullptr, twipsToPixels(l.pictureLeft, dpi_),
                 twipsToPixels(l.progress.top, dpi_), pic.right - pic.left,
                 twipsToPixels(l.progress.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(txtOutput_, nullptr, twipsToPixels(l.pane.left, dpi_), twipsToPixels(l.pane.top, dpi_),
                 twipsToPixels(l.pane.width, dpi_), twipsToPixels(l.pane.height, dpi_),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The pane's text shrinks with the window where the design does not fit.
    if (fit_ < 0.999)
        SendMessageW(txtOutput_, EM_SETZOOM, WPARAM(int(fit_ * 1000 + 0.5)), 1000);
    else
        SendMessageW(txtOutput_, EM_SETZOOM, 0, 0);
    // The status bar's height is the design's; it places itself at the bottom.
    SendMessageW(statusBar_, SB_SETMINHEIGHT, twipsToPixels(kStatusBarHeight, dpi_), 0);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    placeStatusPanels();
    layingOut_ = false;
}

void frmMain::setStatus(const std::wstring& text) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, LPARAM(text.c_str()));
}

std::wstring frmMain::status() const { return statusText(statusBar_); }

void frmMain::setChangesStatus(const std::wstring& text) {
    changes_ = text;
    placeStatusPanels();
}

std::wstring frmMain::changesStatus() const {
    if (SendMessageW(statusBar_, SB_GETPARTS, 0, 0) < 2) return {};
    const LRESULT n = SendMessageW(statusBar_, SB_GETTEXTLENGTHW, 1, 0);
    std::wstring text(size_t(LOWORD(n)) + 1, L'\0');
    SendMessageW(statusBar_, SB_GETTEXTW, 1, LPARAM(text.data()));
    text.resize(LOWORD(n));
    return text;
}

void frmMain::placeStatusPanels() {
    // The first panel takes what the second, sized to its text, leaves.
    const std::wstring status = this->status();
    if (changes_.empty()) {
        int whole = -1;
        SendMessageW(statusBar_, SB_SETPARTS, 1, LPARAM(&whole));
    } else {
        RECT bar{};
        GetClientRect(statusBar_, &bar);
        HDC dc = GetDC(statusBar_);
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(statusBar_, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, changes_.c_str(), int(changes_.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(statusBar_, dc);
        const int second = extent.cx + scaled(16, dpi_) + GetSystemMetrics(SM_CXVSCROLL);
        int parts[2] = {std::max(int(bar.right) - second, int(bar.right) / 2), -1};
        SendMessageW(statusBar_, SB_SETPARTS, 2, LPARAM(parts));
        SendMessageW(statusBar_, SB_SETTEXTW, 1, LPARAM(changes_.c_str()));
    }
    SendMessageW(statusBar_, SB_SETTEXTW, 0, LPARAM(status.c_str()));
}

void frmMain::setProgress(int value) { SendMessageW(progressBar_, PBM_SETPOS, WPARAM(value), 0); }
void frmMain::setProgressVisible(bool visible) { ShowWindow(progressBar_, visible ? SW_SHOWNA : SW_HIDE); }
void frmMain::setOutputVisible(bool visible) { ShowWindow(txtOutput_, visible ? SW_SHOWNA : SW_HIDE); }
void frmMain::setBusyPictureVisible(bool visible) { ShowWindow(picture1_, visible ? SW_SHOWNA : SW_HIDE); }
void frmMain::focusOutput() { SetFocus(txtOutput_); }

void frmMain::moveOutputCaretToStart() {
    CHARRANGE start{0, 0};
    SendMessageW(txtOutput_, EM_EXSETSEL, 0, LPARAM(&start));
    SendMessageW(txtOutput_, EM_SCROLLCARET, 0, 0);
}

void frmMain::setEmailEnabled(bool enabled) {
    for (MainCommand c : kEmailCommands)
        EnableMenuItem(menuBar_, UINT(c), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void frmMain::showModalWindow(MainWindowKind window) {
    switch (window) {
        case MainWindowKind::Options:
            return showWindow<frmOptions>(app_, hwnd_);
        case MainWindowKind::Logs:
            return showWindow<frmLogs>(app_, hwnd_);
        case MainWindowKind::About:
            return showWindow<frmAbout>(app_, hwnd_);
        case MainWindowKind::Updates:
            return showWindow<frmUpdates>(app_, hwnd_);
        case MainWindowKind::EmailPreview:
            return showWindow<frmEmailPreview>(app_, hwnd_);
    }
}

void frmMain::setStatusText(const std::string& text) { setStatus(widen(text)); }

// The compiled help in the HTML Help viewer, at the contents or at the context's page.
void frmMain::openHelpTarget(const HelpTarget& target) {
    // Owned by the main window, so that it stays in front of it.
    if (!platform::win::htmlHelp(target.path, target.fragment, hwnd_))
        presenter_.HelpNotOpened(*this, target.path);
}

void frmMain::openAddress(const std::string& url) { platform::win::shellOpen(url); }

void frmMain::closeMainWindow() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void frmMain::restoreFromTray() { notifyIcon_->Restore(true); }

void frmMain::showSystemMenu() {
    notifyIcon_->SetForeground(hwnd_);
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(mnuSys_, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void frmMain::command(MainCommand c) { presenter_.Command(c, *this); }

LRESULT frmMain::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {  // menu or accelerator
                command(MainCommand(LOWORD(wParam)));
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(hwnd_, kActivated, 0, 0);
            break;
        case kActivated:
            // After the activation has been handled: a run started here may show boxes and pump.
            presenter_.Form_Activate();
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another DPI: the picture and everything laid out from it follow (not
            // the proportional rescaling of the other windows).
            setDpi(HIWORD(wParam));
            if (auto* suggested = reinterpret_cast<const RECT*>(lParam))
                SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            loadPicture();
            applyLayout();
            return 0;
        case WM_DISPLAYCHANGE:
            applyLayout();
            break;
        case WM_DESTROY:
            // The program ends with its main window.
            PostQuitMessage(0);
            break;
        default:
            break;
    }
    // The busy pointer, as over the other windows.
    return WindowBase::handle(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK frmMain::PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
    auto* self = reinterpret_cast<frmMain*>(data);
    switch (msg) {
        case WM_KEYDOWN:
            if (self->presenter_.txtOutput_KeyDown(paneKey(wParam), GetKeyState(VK_SHIFT) < 0)) return 0;
            break;
        case WM_KEYUP:
            self->presenter_.txtOutput_KeyUp(paneKey(wParam));
            break;
        case WM_CHAR:
            // The control characters of Ctrl+Z/X/C/V follow a swallowed key; they must not act either.
            if (self->presenter_.ctrlHeld() &&
                (wParam == 0x1A || wParam == 0x18 || wParam == 0x03 || wParam == 0x16))
                return 0;
            break;
        case WM_SETCURSOR:
            if (g_busyPointer) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace nimbrel::win32
