#include "qt/support/modal_qt.h"

#include <QDialog>
#include <QEventLoop>

namespace nimbrel {

int runModal(QDialog& dialog) {
    QEventLoop loop;
    int result = QDialog::Rejected;
    bool finished = false;
    const auto connection = QObject::connect(&dialog, &QDialog::finished, &loop, [&](int r) {
        result = r;
        finished = true;
        loop.quit();
    });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    if (!finished && dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(connection);
    return result;
}

}  // namespace nimbrel
