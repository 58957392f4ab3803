#pragma once
// The keyed toolbars of the secondary windows: each button's key is its caption, its picture is the image
// of the same key, and a click hands the key to the window's Toolbar_ButtonClick.
#include <QString>
#include <functional>
#include <initializer_list>

class QToolBar;
class QWidget;

namespace nimbrel {

QToolBar* makeKeyedToolbar(QWidget* parent, std::initializer_list<const char*> keys,
                           std::function<void(const QString&)> onClick);
// Gives each button the image whose key equals the button's key (buttons without one keep none).
void setToolbarImages(QToolBar* toolbar);

}  // namespace nimbrel
