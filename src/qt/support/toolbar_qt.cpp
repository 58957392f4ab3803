#include "qt/support/toolbar_qt.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QToolBar>
#include <vector>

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

namespace {
QKeySequence sequenceOf(const KeyStroke& k) {
    switch (k.kind) {
        case KeyStroke::Enter:
            return QKeySequence(Qt::Key_Return);
        case KeyStroke::Escape:
            return QKeySequence(Qt::Key_Escape);
        case KeyStroke::Delete:
            return QKeySequence(Qt::Key_Delete);
        case KeyStroke::CtrlLetter:
            return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + (k.letter - 'A')));
        case KeyStroke::AltLetter:
            return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_A + (k.letter - 'A')));
        case KeyStroke::None:
            break;
    }
    return {};
}
}  // namespace

QToolBar* makeKeyedToolbar(QWidget* parent, std::span<const ToolbarButton> buttons,
                           std::function<void(const QString&)> onClick) {
    std::vector<const char*> keys;
    for (const ToolbarButton& b : buttons) keys.push_back(b.key);
    QToolBar* toolbar = makeKeyedToolbar(parent, std::span<const char* const>(keys), std::move(onClick));
    const QList<QAction*> actions = toolbar->actions();
    for (size_t i = 0; i < buttons.size() && i < size_t(actions.size()); ++i) {
        QAction* a = actions[qsizetype(i)];
        a->setText(QString::fromStdString(PlainCaption(buttons[i].caption)));
        QList<QKeySequence> sequences;
        for (const KeyStroke& k : buttons[i].keys)
            if (k.kind != KeyStroke::None) sequences << sequenceOf(k);
        // Enter is also the keypad's.
        if (sequences.contains(QKeySequence(Qt::Key_Return))) sequences << QKeySequence(Qt::Key_Enter);
        a->setShortcuts(sequences);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(QString::fromStdString(ToolTipText(buttons[i])));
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
