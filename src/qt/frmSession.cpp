#include "qt/frmSession.h"

namespace nimbrel {

frmSession::frmSession(App& app, QWidget* parent)
    : LogViewerWindow("frmSession", SessionDetails::kCaption, false, parent), viewer_(app, *this) {
    viewer_.Form_Load();
}

void frmSession::Toolbar_ButtonClick(const QString& key) { viewer_.Toolbar_ButtonClick(key.toStdString()); }

}  // namespace nimbrel
