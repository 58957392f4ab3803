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

ViewerParts buildViewer(QDialog& window, bool withFileLabel, std::function<void(const QString&)> onClick) {
    ensureGuiResources();
    ViewerParts p;
    auto* root = new QVBoxLayout(&window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    p.toolbar = makeKeyedToolbar(&window, {"Close"}, std::move(onClick));
    root->addWidget(p.toolbar);
    if (withFileLabel) {
        p.file = new QLabel(&window);
        p.file->setObjectName("lblFile");
        p.file->setTextInteractionFlags(Qt::TextSelectableByMouse);
        p.file->setContentsMargins(8, 4, 8, 4);
        root->addWidget(p.file);
    }
    p.text = new LogTextBox(&window);
    root->addWidget(p.text, 1);
    p.status = new QStatusBar(&window);
    p.status->setObjectName("StatusBar");
    p.status->showMessage("Ready");
    root->addWidget(p.status);
    window.resize(twips::toPixelsX(12000), twips::toPixelsY(7500));
    return p;
}

}  // namespace nimbrel
