// The toolbar commands' keys as both front ends take them from the presenters: what each window's tool
// tips say, that no key stands for two commands of one window, and that an Alt key is its caption's letter.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "about/about_presenter.h"
#include "compare/compare_presenter.h"
#include "core/settings.h"
#include "core/toolbar_keys.h"
#include "logbrowser/log_viewer.h"
#include "logbrowser/logs_list.h"
#include "startup/options_presenter.h"
#include "updates/updates_presenter.h"

namespace nimbrel {
namespace {

struct WindowKeys {
    const char* window;
    std::span<const ToolbarButton> buttons;
    std::vector<std::string> tips;
    std::vector<std::string> otherCaptions;  // the window's other controls with an access letter
};

std::vector<WindowKeys> everyWindow() {
    std::vector<std::string> options;
    for (Setting s : {Setting::DisableACCPAC, Setting::LogTimers, Setting::SplashScreen,
                      Setting::DisableEmail, Setting::AutoSend, Setting::AutoClose, Setting::EmailTo})
        options.push_back(Describe(s).caption);
    return {
        {"Options", OptionsPresenter::kToolbarButtons, {"Save (Ctrl+S, Enter)", "Close (Esc)"}, options},
        {"Logs",
         LogsList::kToolbarButtons,
         {"Open (Enter)", "Current (Alt+U)", "Compare (Alt+M)", "Clear (Del)", "Close (Esc)"},
         {}},
        {"About", AboutPresenter::kToolbarButtons, {"Close (Enter, Esc)", "Website (Alt+W)"}, {}},
        {"viewers", LogViewerLayout::kToolbarButtons, {"Close (Enter, Esc)"}, {}},
        {"Compare", ComparePresenter::kToolbarButtons, {"Close (Enter, Esc)"}, {}},
        {"Updates",
         UpdatesPresenter::kToolbarButtons,
         {"Download (Alt+D)", "Close (Esc)"},
         {UpdatesPresenter::kInstalledLabel}},
    };
}

TEST(ToolbarKeys, EachWindowsToolTipsNameTheKeys) {
    for (const WindowKeys& w : everyWindow()) {
        ASSERT_EQ(w.buttons.size(), w.tips.size()) << w.window;
        for (size_t i = 0; i < w.buttons.size(); ++i)
            EXPECT_EQ(ToolTipText(w.buttons[i]), w.tips[i]) << w.window;
    }
}

TEST(ToolbarKeys, NoKeyStandsForTwoThingsInOneWindow) {
    for (const WindowKeys& w : everyWindow()) {
        std::set<std::string> seen;
        for (const ToolbarButton& b : w.buttons)
            for (const KeyStroke& k : b.keys) {
                if (k.kind == KeyStroke::None) continue;
                EXPECT_TRUE(seen.insert(KeyStrokeText(k)).second) << w.window << ": " << KeyStrokeText(k);
                EXPECT_EQ(ButtonOfStroke(w.buttons, k), &b) << w.window;
            }
        // Alt and a letter that another control of the window underlines would be taken twice.
        for (const std::string& caption : w.otherCaptions) {
            const KeyStroke k = AltKeyOf(caption);
            EXPECT_FALSE(seen.count(KeyStrokeText(k))) << w.window << ": " << caption;
        }
        // Every command has a key.
        for (const ToolbarButton& b : w.buttons) EXPECT_NE(b.keys[0].kind, KeyStroke::None) << b.key;
    }
}

TEST(ToolbarKeys, AnAltKeyIsTheLetterItsCaptionUnderlines) {
    for (const WindowKeys& w : everyWindow())
        for (const ToolbarButton& b : w.buttons)
            for (const KeyStroke& k : b.keys) {
                if (k.kind == KeyStroke::AltLetter) {
                    EXPECT_EQ(AltKeyOf(b.caption), k) << b.key;
                }
            }
    EXPECT_EQ(AltKeyOf("Co&mpare"), (KeyStroke{KeyStroke::AltLetter, 'M'}));
    EXPECT_EQ(AltKeyOf("Save"), KeyStroke{});
    EXPECT_EQ(AltKeyOf("Fish && &Chips"), (KeyStroke{KeyStroke::AltLetter, 'C'}));
    EXPECT_EQ(PlainCaption("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(ButtonOfStroke(LogsList::kToolbarButtons, CtrlKey('S')), nullptr);
}

TEST(ToolbarKeys, TheKeysTheWindowsDispatchFollowTheTable) {
    const auto keys = KeysOf(LogsList::kToolbarButtons);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{"Open", "Current", "Compare", "Clear", "Close"}));
    EXPECT_STREQ(OptionsPresenter::kToolbarKeys[0], "Save");
    EXPECT_STREQ(AboutPresenter::kToolbarKeys[1], "Website");
}

}  // namespace
}  // namespace nimbrel
