#pragma once
// The "Log Details" viewer: one saved session log file (app.selectedLogPath), with its path above the text.
// Read-only; closes through its one "Close" button.
#include <QDialog>

#include "logbrowser/log_viewer.h"

class QLabel;
class QStatusBar;
class QToolBar;

namespace nimbrel {

class App;
class LogTextBox;

class frmLogDetails : public QDialog, private LogViewerView {
    Q_OBJECT
public:
    explicit frmLogDetails(App& app, QWidget* parent = nullptr);

    QToolBar* Toolbar = nullptr;
    QLabel* lblFile = nullptr;  // frmLogDetails only
    LogTextBox* txtLog = nullptr;
    QStatusBar* StatusBar = nullptr;

    void Toolbar_ButtonClick(const QString& key);

private:
    void setFile(const std::string& path) override;
    void setText(std::string text) override;
    void closeWindow() override;

    LogDetails viewer_;
};

}  // namespace nimbrel
