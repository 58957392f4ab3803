#pragma once
// The Ui port on Qt Widgets: the main window's status, progress, pane and title; message boxes; the
// busy pointer, screenshots and the event pump; and the start-up windows.
#include <QIcon>
#include <QPixmap>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/pending_title.h"
#include "core/ui.h"

namespace nimbrel {

class App;
class MainPresenter;
class frmMain;

class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;

    // The program-wide state and the main window's logic; set once both exist (App needs the Ui first).
    void attach(App& app, MainPresenter& presenter);
    // Destroys the windows; call before the App goes.
    void releaseWindows();

    // Answers message boxes without showing them (GUI tests). An empty function shows them again.
    void setMessageBoxHandler(std::function<int(const MessageBox&)> handler) {
        boxHandler_ = std::move(handler);
    }

    frmMain* mainWindow() const;
    bool anyWindowOpen() const;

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
    App* app_ = nullptr;
    MainPresenter* presenter_ = nullptr;
    std::unique_ptr<frmMain> main_;
    std::function<int(const MessageBox&)> boxHandler_;
    bool busy_ = false;
    PendingTitle pendingTitle_;
};

// Makes the built-in pictures available (they live in a static library).
void ensureGuiResources();
// The program's icon for its windows, its picture decoded only when first drawn (qt_ui_pictures.cpp).
QIcon programIcon();
// The banner of the splash window and of the main window's busy picture (qt_ui_pictures.cpp).
QPixmap bannerPixmap();

}  // namespace nimbrel
