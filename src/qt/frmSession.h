#pragma once
// The "Session Details" viewer: the Session Log of the current run as plain text, a snapshot taken when it
// opens. Read-only; closes through its one "Close" button.
#include <QDialog>

#include "logbrowser/log_viewer.h"

class QLabel;
class QStatusBar;
class QToolBar;

namespace nimbrel {

class App;
class LogTextBox;

class frmSession : public QDialog, private LogViewerView {
    Q_OBJECT
public:
    explicit frmSession(App& app, QWidget* parent = nullptr);

    QToolBar* Toolbar = nullptr;
    QLabel* lblFile = nullptr;  // frmLogDetails only
    LogTextBox* txtLog = nullptr;
    QStatusBar* StatusBar = nullptr;

    void Toolbar_ButtonClick(const QString& key);

private:
    void setFile(const std::string& path) override;
    void setText(std::string text) override;
    void closeWindow() override;

    SessionDetails viewer_;
};

}  // namespace nimbrel
