#include "qt/frmLogDetails.h"

#include <QTimer>

#include "qt/log_text_qt.h"

namespace nimbrel {

frmLogDetails::frmLogDetails(App& app, QWidget* parent)
    : LogViewerWindow("frmLogDetails", LogDetails::kCaption, true, parent), viewer_(app, *this) {
    txtLog->expectMore();
    viewer_.Form_Load();
    if (viewer_.reading())
        QTimer::singleShot(0, this, [this] { readMore(); });
    else
        txtLog->endOfText();
}

void frmLogDetails::appendText(std::string piece) { txtLog->appendLogText(piece); }

void frmLogDetails::readMore() {
    // One piece per turn of the event loop: the window answers in between.
    if (viewer_.ReadMore())
        QTimer::singleShot(0, this, [this] { readMore(); });
    else
        txtLog->endOfText();
}

void frmLogDetails::Toolbar_ButtonClick(const QString& key) {
    viewer_.Toolbar_ButtonClick(key.toStdString());
}

}  // namespace nimbrel
