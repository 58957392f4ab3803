#include "qt/frmLogDetails.h"

#include <QLabel>

#include "qt/log_text_qt.h"
#include "qt/support/toolbar_qt.h"
#include "qt/viewer_layout_qt.h"

namespace nimbrel {

frmLogDetails::frmLogDetails(App& app, QWidget* parent) : QDialog(parent), viewer_(app, *this) {
    setObjectName("frmLogDetails");
    setWindowTitle("Log Details");
    setModal(true);
    const ViewerParts p = buildViewer(*this, true, [this](const QString& key) { Toolbar_ButtonClick(key); });
    Toolbar = p.toolbar;
    lblFile = p.file;
    txtLog = p.text;
    StatusBar = p.status;
    setToolbarImages(Toolbar);
    viewer_.Form_Load();
}

void frmLogDetails::Toolbar_ButtonClick(const QString& key) {
    viewer_.Toolbar_ButtonClick(key.toStdString());
}
void frmLogDetails::setFile(const std::string& path) { lblFile->setText(QString::fromStdString(path)); }
void frmLogDetails::setText(std::string text) { txtLog->setLogText(text); }
void frmLogDetails::closeWindow() { accept(); }

}  // namespace nimbrel
