#include "qt/frmLogDetails.h"

namespace nimbrel {

frmLogDetails::frmLogDetails(App& app, QWidget* parent)
    : LogViewerWindow("frmLogDetails", LogDetails::kCaption, true, parent), viewer_(app, *this) {
    viewer_.Form_Load();
}

void frmLogDetails::Toolbar_ButtonClick(const QString& key) {
    viewer_.Toolbar_ButtonClick(key.toStdString());
}

}  // namespace nimbrel
