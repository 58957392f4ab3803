#pragma once
// The layout the two log viewers share: toolbar, optional file label, text box, status bar "Ready".
#include <QString>
#include <functional>

class QDialog;
class QLabel;
class QStatusBar;
class QToolBar;

namespace nimbrel {

class LogTextBox;

struct ViewerParts {
    QToolBar* toolbar = nullptr;
    QLabel* file = nullptr;
    LogTextBox* text = nullptr;
    QStatusBar* status = nullptr;
};

ViewerParts buildViewer(QDialog& window, bool withFileLabel, std::function<void(const QString&)> onClick);

}  // namespace nimbrel
