#include "qt/support/toolbar_qt.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QToolBar>

namespace nimbrel {

QToolBar* makeKeyedToolbar(QWidget* parent, std::span<const char* const> keys,
                           std::function<void(const QString&)> onClick) {
    auto* toolbar = new QToolBar(parent);
    toolbar->setObjectName("Toolbar");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(24, 24));
    for (const char* key : keys) {
        QAction* a = toolbar->addAction(key);
        a->setObjectName(QString("Toolbar") + key);
        a->setData(QString(key));
        QObject::connect(a, &QAction::triggered, toolbar, [onClick, a] { onClick(a->data().toString()); });
    }
    return toolbar;
}

void setToolbarImages(QToolBar* toolbar) {
    for (QAction* a : toolbar->actions()) {
        const QString image = ":/nimbrel/icons/" + a->data().toString().toLower() + ".png";
        if (QFile::exists(image)) a->setIcon(QIcon(image));
    }
}

}  // namespace nimbrel
