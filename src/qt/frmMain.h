#pragma once
// The main window: the output pane with the Session Log, the status bar, the progress bar, the busy
// picture, the menus and the tray icon. Its events go to the MainPresenter.
#include <QMainWindow>
#include <QMargins>
#include <memory>

#include "mainwindow/main_menus.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QTextEdit;

namespace nimbrel {

class App;
class MainPresenter;
class OutputPane;
class frmNotifyIcon;

class frmMain : public QMainWindow, private MainCommandView {
    Q_OBJECT
public:
    frmMain(App& app, MainPresenter& presenter, QWidget* parent = nullptr);
    ~frmMain() override;

    // What the Ui port drives.
    void setStatus(const QString& text);
    // The second panel: how the latest run differs from the log before it; empty hides it.
    void setChangesStatus(const QString& text);
    QString status() const;
    void setProgress(int value);
    void setProgressVisible(bool visible);
    void setOutputVisible(bool visible);
    void setBusyPictureVisible(bool visible);
    void focusOutput();
    void moveOutputCaretToStart();
    void setEmailEnabled(bool enabled);

    QTextEdit* txtOutput() const { return txtOutput_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* picture1() const { return picture1_; }
    QMenu* systemMenu() const { return mnuSys_; }
    frmNotifyIcon& notifyIcon() const { return *notifyIcon_; }
    bool ctrlHeld() const;

    // Applies the layout rule now (it also runs on every resize).
    void applyLayout();
    // The help file beside the program, named after the product.
    QString helpFilePath() const;

public slots:
    void mnuRefresh_Click();
    void mnuEmail_Click();
    void mnuEmailPreview_Click();
    void mnuLogs_Click();
    void mnuOptions_Click();
    void mnuClose_Click();
    void mnuContents_Click();
    void mnuFAQs_Click();
    void mnuSupport_Click();
    void mnuAbout_Click();
    void mnuUpdates_Click();
    void mnuSysRestore_Click();
    void NotifyIcon_Activate();
    void NotifyIcon_ContextMenu();

    // Shows a secondary window modally; afterwards the main window is the active one again, so its
    // activation handler runs.
    void showModal(QDialog& window);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void (frmMain::*slotOf(MainCommand command))();
    QAction*& actionOf(MainCommand command);
    void buildClientArea();
    // Traced key handlers of the output pane; true when the key is swallowed.
    bool txtOutput_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void txtOutput_KeyUp(int key);
    QMargins frameMargins() const;

    // What the presenter's menu commands ask of the window.
    void showModalWindow(MainWindowKind window) override;
    void setStatusText(const std::string& text) override;
    bool opensCompiledHelp() const override { return false; }
    void openHelpTarget(const HelpTarget& target) override;
    void openAddress(const std::string& url) override;
    void closeMainWindow() override;
    void restoreFromTray() override;

    App& app_;
    MainPresenter& presenter_;
    QTextEdit* txtOutput_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    QLabel* changesPanel_ = nullptr;
    QLabel* picture1_ = nullptr;
    frmNotifyIcon* notifyIcon_ = nullptr;
    std::unique_ptr<OutputPane> pane_;

    QMenu* mnuFile_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QMenu* mnuSys_ = nullptr;
    QAction* mnuRefresh_ = nullptr;
    QAction* mnuEmail_ = nullptr;
    QAction* mnuEmailPreview_ = nullptr;
    QAction* mnuLogs_ = nullptr;
    QAction* mnuOptions_ = nullptr;
    QAction* mnuClose_ = nullptr;
    QAction* mnuContents_ = nullptr;
    QAction* mnuFAQs_ = nullptr;
    QAction* mnuSupport_ = nullptr;
    QAction* mnuUpdates_ = nullptr;
    QAction* mnuAbout_ = nullptr;
    QAction* mnuSysRestore_ = nullptr;
    QAction* mnuSysClose_ = nullptr;

    bool layingOut_ = false;
    QMargins lastFrame_;  // the frame the last layout allowed for
};

}  // namespace nimbrel
