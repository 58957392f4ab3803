#include "qt/frmSession.h"

#include "qt/log_text_qt.h"
#include "qt/support/toolbar_qt.h"
#include "qt/viewer_layout_qt.h"

namespace nimbrel {

frmSession::frmSession(App& app, QWidget* parent) : QDialog(parent), viewer_(app, *this) {
    setObjectName("frmSession");
    setWindowTitle("Session Details");
    setModal(true);
    const ViewerParts p = buildViewer(*this, false, [this](const QString& key) { Toolbar_ButtonClick(key); });
    Toolbar = p.toolbar;
    txtLog = p.text;
    StatusBar = p.status;
    setToolbarImages(Toolbar);
    viewer_.Form_Load();
}

void frmSession::Toolbar_ButtonClick(const QString& key) { viewer_.Toolbar_ButtonClick(key.toStdString()); }
void frmSession::setFile(const std::string&) {}
void frmSession::setText(std::string text) { txtLog->setLogText(text); }
void frmSession::closeWindow() { accept(); }

}  // namespace nimbrel
