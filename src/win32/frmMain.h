#pragma once
// The main window on Win32: the output pane (RichEdit) with the Session Log, the status bar, the
// progress bar, the busy picture, the menus with their accelerators and the tray icon. Its events go to
// the MainPresenter; the menus and the layout come from the main window's logic.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <memory>
#include <string>

#include "mainwindow/main_menus.h"
#include "win32/window_base.h"

namespace nimbrel {
class App;
class MainPresenter;
}  // namespace nimbrel

namespace nimbrel::win32 {

class OutputPane;
class frmNotifyIcon;

class frmMain : public WindowBase, private MainCommandView {
public:
    static constexpr const wchar_t* kClassName = L"NimbrelMain";
    // Posted to itself on activation: the run starts once the activation has been handled.
    static constexpr UINT kActivated = WM_APP + 1;

    frmMain(App& app, MainPresenter& presenter);
    ~frmMain();
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    HWND txtOutput() const { return txtOutput_; }
    HWND progressBar() const { return progressBar_; }
    HWND picture1() const { return picture1_; }
    HWND statusBar() const { return statusBar_; }
    HMENU menuBar() const { return menuBar_; }
    HMENU systemMenu() const { return mnuSys_; }
    frmNotifyIcon& notifyIcon() const { return *notifyIcon_; }
    OutputPane& pane() const { return *pane_; }

    void setStatus(const std::wstring& text);
    std::wstring status() const;
    // The second panel: how many rows changed since the log before; empty hides the panel.
    void setChangesStatus(const std::wstring& text);
    std::wstring changesStatus() const;
    void setProgress(int value);
    void setProgressVisible(bool visible);
    void setOutputVisible(bool visible);
    void setBusyPictureVisible(bool visible);
    void focusOutput();
    void moveOutputCaretToStart();
    void setEmailEnabled(bool enabled);

    // Applies the layout rule for the window's screen and DPI.
    void applyLayout();
    // A menu command, as the menu, an accelerator or a test sends it.
    void command(MainCommand command);

private:
    static LRESULT CALLBACK PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The main window is laid out at its screen's DPI: where its design does not fit the work area, the
    // picture shrinks (fit_) and the rest is laid out from it, rather than the layout's DPI.
    void setDpi(int dpi) { dpi_ = screenDpi_ = layoutDpi_ = dpi; }
    void createChildren();
    void buildMenus();
    void loadPicture();
    void showSystemMenu();
    void placeStatusPanels();

    // What the presenter's menu commands ask of the window.
    void showModalWindow(MainWindowKind window) override;
    void setStatusText(const std::string& text) override;
    bool opensCompiledHelp() const override { return true; }
    void openHelpTarget(const HelpTarget& target) override;
    void openAddress(const std::string& url) override;
    void closeMainWindow() override;
    void restoreFromTray() override;

    App& app_;
    MainPresenter& presenter_;
    HWND txtOutput_ = nullptr;
    HWND progressBar_ = nullptr;
    HWND picture1_ = nullptr;
    HWND statusBar_ = nullptr;
    HMENU menuBar_ = nullptr;
    HMENU mnuSys_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HBITMAP banner_ = nullptr;
    HICON icon_ = nullptr, smallIcon_ = nullptr;
    HFONT statusFont_ = nullptr;
    int dpi_ = 96;
    bool layingOut_ = false;
    std::wstring changes_;
    // The banner's scale against its design size at the window's DPI: below 1 where the work area is too
    // small for the design, and then the pane's text shrinks with it.
    double fit_ = 1.0;
    std::unique_ptr<OutputPane> pane_;
    std::unique_ptr<frmNotifyIcon> notifyIcon_;
};

}  // namespace nimbrel::win32
