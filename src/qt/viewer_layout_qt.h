#pragma once
// What the two log viewers share: the window with its toolbar, optional file label, text box and status
// bar "Ready", and the view their presenters drive. Each viewer adds only its presenter.
#include <QDialog>
#include <QString>

#include "logbrowser/log_viewer.h"

class QLabel;
class QStatusBar;
class QToolBar;

namespace nimbrel {

class LogTextBox;

class LogViewerWindow : public QDialog, protected LogViewerView {
    Q_OBJECT
public:
    QToolBar* Toolbar = nullptr;
    QLabel* lblFile = nullptr;  // frmLogDetails only
    LogTextBox* txtLog = nullptr;
    QStatusBar* StatusBar = nullptr;

    virtual void Toolbar_ButtonClick(const QString& key) = 0;

protected:
    LogViewerWindow(const char* name, const char* title, bool withFileLabel, QWidget* parent);

    void setFile(const std::string& path) override;
    void setText(std::string text) override;
    void closeWindow() override;
};

}  // namespace nimbrel
