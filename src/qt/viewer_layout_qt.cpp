#include "qt/viewer_layout_qt.h"

#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "qt/log_text_qt.h"
#include "qt/qt_ui.h"
#include "qt/support/toolbar_qt.h"
#include "qt/support/twips_qt.h"

namespace nimbrel {

LogViewerWindow::LogViewerWindow(const char* name, const char* title, bool withFileLabel, QWidget* parent)
    : QDialog(parent) {
    ensureGuiResources();
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Toolbar = makeKeyedToolbar(this, LogViewerLayout::kToolbarButtons,
                               [this](const QString& key) { Toolbar_ButtonClick(key); });
    root->addWidget(Toolbar);
    if (withFileLabel) {
        lblFile = new QLabel(this);
        lblFile->setObjectName("lblFile");
        lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lblFile->setContentsMargins(8, 4, 8, 4);
        root->addWidget(lblFile);
    }
    txtLog = new LogTextBox(this);
    root->addWidget(txtLog, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->showMessage(LogViewerLayout::kStatus);
    root->addWidget(StatusBar);
    resize(twips::toPixelsX(LogViewerLayout::kWidth), twips::toPixelsY(LogViewerLayout::kHeight));
    setToolbarImages(Toolbar);
}

void LogViewerWindow::setFile(const std::string& path) {
    if (lblFile) lblFile->setText(QString::fromStdString(path));
}
void LogViewerWindow::setText(std::string text) { txtLog->setLogText(text); }
void LogViewerWindow::closeWindow() { accept(); }

}  // namespace nimbrel
