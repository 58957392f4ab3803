// The main window's layout numbers and the output pane's keyboard rule, without any window toolkit.
#include <gtest/gtest.h>

#include "mainwindow/main_presenter.h"
#include "support/app_fixture.h"

using namespace nimbrel;

TEST(MainLayout, SizesFollowThePictureAndTheWindowIsCentred) {
    // A 6000 x 3000 twip picture on a 1920 x 1080 pixel screen at 96 dpi (28800 x 16200 twips).
    const MainLayout l = LayoutMainWindow(6000, 3000, 28800, 16200);
    EXPECT_DOUBLE_EQ(l.window.width, 6700);
    EXPECT_DOUBLE_EQ(l.window.height, 375 + 3000 + 1700);
    EXPECT_DOUBLE_EQ(l.window.left, (28800 - 6700) / 2.0);
    EXPECT_DOUBLE_EQ(l.window.top, (16200 - 5075) / 2.0);
    EXPECT_DOUBLE_EQ(l.pictureLeft, 200);
    EXPECT_DOUBLE_EQ(l.pictureTop, (5075 - 3000 - 800) / 2.0);
    EXPECT_DOUBLE_EQ(l.progress.top, 200);
    EXPECT_DOUBLE_EQ(l.progress.width, 6000);
    EXPECT_DOUBLE_EQ(l.progress.height, 375);
    EXPECT_DOUBLE_EQ(l.pane.left, 120);
    EXPECT_DOUBLE_EQ(l.pane.top, 120);
    EXPECT_DOUBLE_EQ(l.pane.width, 6700 - 585);
    EXPECT_DOUBLE_EQ(l.pane.height, 5075 - 1500);
}

TEST(PaneKeyboard, UndoCutCopyPasteAreSwallowedWhileCtrlIsHeld) {
    nimbrel::test::AppFixture f;
    MainPresenter p(f.app);
    for (PaneKey k : {PaneKey::Z, PaneKey::X, PaneKey::C, PaneKey::V, PaneKey::Insert})
        EXPECT_FALSE(p.txtOutput_KeyDown(k, false)) << int(k);
    EXPECT_TRUE(p.txtOutput_KeyDown(PaneKey::Insert, true));  // Shift+Insert pastes
    EXPECT_FALSE(p.txtOutput_KeyDown(PaneKey::Control, false));
    EXPECT_TRUE(p.ctrlHeld());
    for (PaneKey k : {PaneKey::Z, PaneKey::X, PaneKey::C, PaneKey::V, PaneKey::Insert})
        EXPECT_TRUE(p.txtOutput_KeyDown(k, false)) << int(k);
    EXPECT_FALSE(p.txtOutput_KeyDown(PaneKey::Other, false));
    p.txtOutput_KeyUp(PaneKey::Control);
    EXPECT_FALSE(p.ctrlHeld());
    EXPECT_FALSE(p.txtOutput_KeyDown(PaneKey::C, false));
    EXPECT_EQ(f.app.stack.StackTrace(), "");  // both frames popped
}
