#include "mainwindow/main_layout.h"

namespace nimbrel {

namespace {
// Design sizes in twips.
constexpr double kPaneLeft = 120, kPaneTop = 120;
constexpr double kProgressHeight = 375;
constexpr double kPictureLeft = 200, kProgressTop = 200;
constexpr double kExtraWidth = 700, kExtraHeight = 1700, kPictureMargin = 800;
constexpr double kPaneWidthLess = 585, kPaneHeightLess = 1500;
}  // namespace

MainLayout LayoutMainWindow(double picW, double picH, double screenW, double screenH) {
    MainLayout l;
    const double width = picW + kExtraWidth;
    const double height = kProgressHeight + picH + kExtraHeight;
    l.window = {(screenW - width) / 2, (screenH - height) / 2, width, height};
    l.pictureLeft = kPictureLeft;
    l.pictureTop = (height - picH - kPictureMargin) / 2;
    l.progress = {kPictureLeft, kProgressTop, picW, kProgressHeight};
    l.pane = {kPaneLeft, kPaneTop, width - kPaneWidthLess, height - kPaneHeightLess};
    return l;
}

bool PaneKeyboard::KeyDown(PaneKey key, bool shift) {
    bool swallow = false;
    switch (key) {
        case PaneKey::Control:
            ctrlHeld_ = true;
            break;
        case PaneKey::Z:
        case PaneKey::X:
        case PaneKey::C:
        case PaneKey::V:
        case PaneKey::Insert:
            swallow = ctrlHeld_;
            break;
        case PaneKey::Other:
            break;
    }
    if (key == PaneKey::Insert && shift) swallow = true;
    return swallow;
}

void PaneKeyboard::KeyUp(PaneKey key) {
    if (key == PaneKey::Control) ctrlHeld_ = false;
}

}  // namespace nimbrel
