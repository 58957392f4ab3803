#pragma once
// The Ui port on Win32: the main window's status, progress, pane and title; message boxes; the busy
// pointer, screenshots and the message pump; and the start-up windows.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/pending_title.h"
#include "core/ui.h"

namespace nimbrel {
class App;
class MainPresenter;
}  // namespace nimbrel

namespace nimbrel::win32 {

class frmMain;

class Win32Ui : public Ui {
public:
    Win32Ui();
    ~Win32Ui() override;

    // The program-wide state and the main window's logic; set once both exist (App needs the Ui first).
    void attach(App& app, MainPresenter& presenter);
    // Destroys the windows; call before the App goes.
    void releaseWindows();
    // Answers message boxes without showing them (window tests). An empty function shows them again.
    void setMessageBoxHandler(std::function<int(const MessageBox&)> handler) {
        boxHandler_ = std::move(handler);
    }
    // Runs instead of the splash window's modal loop (window tests); empty shows the window.
    void setSplashHandler(std::function<void()> handler) { splashHandler_ = std::move(handler); }

    frmMain* mainWindow() const { return main_.get(); }
    bool anyWindowOpen() const;
    // The program's message loop, until the main window has gone.
    int run();

    void setStatus(std::string_view text) override;
    void setChangesStatus(std::string_view text) override;
    void setProgress(int value) override;
    void setProgressVisible(bool visible) override;
    void setOutputVisible(bool visible) override;
    void setBusyPictureVisible(bool visible) override;
    void focusOutput() override;
    std::string title() override;
    void setTitle(const std::string& title) override;
    void setTrayToolTip(const std::string& text) override;
    void moveOutputCaretToStart() override;
    void setEmailEnabled(bool enabled) override;
    void pumpEvents() override;
    int messageBox(const MessageBox& box) override;
    void setBusyPointer(bool busy) override;
    void saveScreenshot(const std::string& path) override;
    void beep() override;
    void showSplashModal() override;
    void showMainWindow() override;
    void closeMainWindow() override;

private:
    bool mainOpen() const;

    App* app_ = nullptr;
    MainPresenter* presenter_ = nullptr;
    std::unique_ptr<frmMain> main_;
    std::function<int(const MessageBox&)> boxHandler_;
    std::function<void()> splashHandler_;
    PendingTitle pendingTitle_;
};

// What the program needs before its first window: the common controls and the RichEdit classes.
void initialiseWindowing();

}  // namespace nimbrel::win32
