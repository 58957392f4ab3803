#include "win32/win32_ui.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "win32/frmMain.h"
#include "win32/frmNotifyIcon.h"
#include "win32/frmSplash.h"
#include "win32/window_support.h"

namespace nimbrel::win32 {

void initialiseWindowing() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // RichEdit 4.1 (MSFTEDIT_CLASS) lives in its own library.
    static HMODULE richEdit = LoadLibraryW(L"Msftedit.dll");
    (void)richEdit;
}

Win32Ui::Win32Ui() { initialiseWindowing(); }

Win32Ui::~Win32Ui() { releaseWindows(); }

void Win32Ui::attach(App& app, MainPresenter& presenter) {
    app_ = &app;
    presenter_ = &presenter;
}

void Win32Ui::releaseWindows() {
    if (g_busyPointer) setBusyPointer(false);
    main_.reset();
}

bool Win32Ui::mainOpen() const { return main_ && main_->hwnd() && IsWindow(main_->hwnd()); }

bool Win32Ui::anyWindowOpen() const { return mainOpen(); }

int Win32Ui::run() {
    MSG msg;
    while (mainOpen()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) return got == 0 ? int(msg.wParam) : 1;
        if (!preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

void Win32Ui::setStatus(std::string_view text) {
    if (mainOpen()) main_->setStatus(widen(text));
}
void Win32Ui::setChangesStatus(std::string_view text) {
    if (mainOpen()) main_->setChangesStatus(widen(text));
}
void Win32Ui::setProgress(int value) {
    if (mainOpen()) main_->setProgress(value);
}
void Win32Ui::setProgressVisible(bool visible) {
    if (mainOpen()) main_->setProgressVisible(visible);
}
void Win32Ui::setOutputVisible(bool visible) {
    if (mainOpen()) main_->setOutputVisible(visible);
}
void Win32Ui::setBusyPictureVisible(bool visible) {
    if (mainOpen()) main_->setBusyPictureVisible(visible);
}
void Win32Ui::focusOutput() {
    if (mainOpen()) main_->focusOutput();
}

std::string Win32Ui::title() {
    if (mainOpen()) return narrow(windowText(main_->hwnd()));
    return pendingTitle_.text();
}

void Win32Ui::setTitle(const std::string& title) {
    if (mainOpen()) {
        SetWindowTextW(main_->hwnd(), widen(title).c_str());
    } else {
        pendingTitle_.set(title);
    }
}

void Win32Ui::setTrayToolTip(const std::string& text) {
    if (mainOpen()) main_->notifyIcon().setToolTip(widen(text));
}

void Win32Ui::moveOutputCaretToStart() {
    if (mainOpen()) main_->moveOutputCaretToStart();
}

void Win32Ui::setEmailEnabled(bool enabled) {
    if (mainOpen()) main_->setEmailEnabled(enabled);
}

void Win32Ui::pumpEvents() { pumpPending(); }

int Win32Ui::messageBox(const MessageBox& box) {
    if (boxHandler_) return boxHandler_(box);
    // The button sets, icons and answers are the classic box's own codes.
    UINT flags = UINT(box.buttons) | UINT(box.icon);
    if (box.defaultButton == 2) flags |= MB_DEFBUTTON2;
    if (box.defaultButton == 3) flags |= MB_DEFBUTTON3;
    HWND owner = topModal();
    if (!owner && mainOpen()) owner = main_->hwnd();
    if (!owner) flags |= MB_TASKMODAL;
    const int answer = MessageBoxW(owner, widen(box.text).c_str(), widen(box.title).c_str(), flags);
    return answer > 0 ? answer : answer::kNone;
}

void Win32Ui::setBusyPointer(bool busy) {
    g_busyPointer = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void Win32Ui::saveScreenshot(const std::string& path) {
    if (!platform::win::saveActiveWindowBitmap(path))
        platform::raise(platform::err::kPathNotFound, ScreenshotNotSaved(path));
}

void Win32Ui::beep() { MessageBeep(MB_OK); }

void Win32Ui::showSplashModal() {
    if (!app_) return;
    if (splashHandler_) {
        splashHandler_();
        return;
    }
    frmSplash splash(*app_);
    splash.showModal();
}

void Win32Ui::showMainWindow() {
    if (!app_ || !presenter_) return;
    if (!mainOpen()) {
        main_ = std::make_unique<frmMain>(*app_, *presenter_);
        pendingTitle_.giveTo(
            [&](const std::string& title) { SetWindowTextW(main_->hwnd(), widen(title).c_str()); });
    }
    ShowWindow(main_->hwnd(), SW_SHOW);
    // Ask for the keyboard: the first activation starts the run.
    SetForegroundWindow(main_->hwnd());
    SetActiveWindow(main_->hwnd());
}

void Win32Ui::closeMainWindow() {
    if (mainOpen()) DestroyWindow(main_->hwnd());
}

}  // namespace nimbrel::win32
