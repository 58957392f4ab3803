#pragma once
// The main window's layout rule and the output pane's keyboard rule: numbers and decisions only, in twips,
// for any window toolkit to apply.
#include "core/twips.h"

namespace nimbrel {

// Where everything goes, in twips: the whole window (its frame included) centred on the screen, the busy
// picture, the progress bar above it and the output pane.
struct MainLayout {
    TwipsRect window;
    double pictureLeft = 0, pictureTop = 0;
    TwipsRect progress;  // left and width follow the picture
    TwipsRect pane;
};

// The status bar's height.
inline constexpr double kStatusBarHeight = 375;

// The layout for a busy picture of the given size on a screen of the given size (all in twips).
MainLayout LayoutMainWindow(double pictureWidth, double pictureHeight, double screenWidth,
                            double screenHeight);

// The output pane swallows undo, cut, copy and paste (Ctrl+Z/X/C/V, Ctrl+Insert, Shift+Insert): the log
// on screen stays as the run wrote it. The keys it tells apart:
enum class PaneKey { Control, Z, X, C, V, Insert, Other };

class PaneKeyboard {
public:
    // "frmMain.txtOutput_KeyDown": true when the key is swallowed.
    bool KeyDown(PaneKey key, bool shift);
    // "frmMain.txtOutput_KeyUp".
    void KeyUp(PaneKey key);
    bool ctrlHeld() const { return ctrlHeld_; }

private:
    bool ctrlHeld_ = false;
};

}  // namespace nimbrel
