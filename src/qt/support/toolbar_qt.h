#pragma once
// The keyed toolbars of the secondary windows: each button's key is its caption, its picture is the image
// of the same key, and a click hands the key to the window's Toolbar_ButtonClick.
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>

#include "core/toolbar_keys.h"

class QToolBar;
class QWidget;

namespace nimbrel {

QToolBar* makeKeyedToolbar(QWidget* parent, std::span<const char* const> keys,
                           std::function<void(const QString&)> onClick);
inline QToolBar* makeKeyedToolbar(QWidget* parent, std::initializer_list<const char*> keys,
                                  std::function<void(const QString&)> onClick) {
    return makeKeyedToolbar(parent, std::span<const char* const>(keys.begin(), keys.size()),
                            std::move(onClick));
}
// The same from a presenter's table: each button also takes the table's keys, and its tool tip names them.
QToolBar* makeKeyedToolbar(QWidget* parent, std::span<const ToolbarButton> buttons,
                           std::function<void(const QString&)> onClick);
// Gives each button the image whose key equals the button's key (buttons without one keep none).
void setToolbarImages(QToolBar* toolbar);

}  // namespace nimbrel
