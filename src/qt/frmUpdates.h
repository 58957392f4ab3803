#pragma once
// The update window: the installed and the latest release, the change log of a newer release, and the
// download of its installer. Its decisions are the UpdatesPresenter's; this class shows and forwards.
#include <QDialog>
#include <memory>
#include <string>

#include "qt/update_feed_reader_qt.h"
#include "updates/updates_presenter.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QTextEdit;
class QToolBar;

namespace nimbrel {

class App;

class frmUpdates : public QDialog, private UpdatesView {
    Q_OBJECT
public:
    // The installed release is the running program's.
    explicit frmUpdates(App& app, QWidget* parent = nullptr);
    // installedVersion: major.minor.0.revision to compare the feed with.
    frmUpdates(App& app, std::string installedVersion, QWidget* parent = nullptr);
    ~frmUpdates() override;

    QToolBar* Toolbar = nullptr;
    QLabel* lblInstalled = nullptr;
    QLabel* lblIVersion = nullptr;
    QLabel* lblCurrent = nullptr;
    QLabel* lblCVersion = nullptr;
    QLabel* lblUpdate = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* imgWarning = nullptr;
    QTextEdit* rtbChangeLog = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QString status() const;
    // True once Form_Load has run to its end (the check is over).
    bool loaded() const { return loaded_; }
    UpdatesPresenter& presenter() { return presenter_; }
    void Toolbar_ButtonClick(const QString& key);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    // UpdatesView
    void setInstalledVersion(const std::string& text) override;
    void setAvailableVersion(const std::string& text, bool bold, bool red) override;
    void setHeadline(const std::string& text) override;
    void setWarning(const std::string& text) override;
    void setWarningPictureVisible(bool visible) override;
    void setChangeLogVisible(bool visible) override;
    void appendChangeLog(const std::string& text) override;
    void setDownloadEnabled(bool enabled) override;
    void setStatus(const std::string& text) override;
    void setProgress(int percent) override;
    void setProgressVisible(bool visible) override;
    std::optional<std::string> askSavePath(const std::string& proposedName,
                                           const std::string& pattern) override;
    void unload() override;

    App& app_;
    QtUpdateFeedReader reader_;
    UpdatesPresenter presenter_;
    QLabel* statusPanel_ = nullptr;
    QWidget* statusPanel2_ = nullptr;
    QWidget* progressHome_ = nullptr;  // the progress bar's parent before it moved into the status bar
    bool progressMoved_ = false;
    bool loadStarted_ = false;
    bool loaded_ = false;
};

}  // namespace nimbrel
