#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mainwindow/main_menus.h"
#include "mainwindow/main_presenter.h"
#include "support/app_fixture.h"

namespace nimbrel {
namespace {

std::string captionsOf(const MainMenu& m) {
    std::string out;
    for (const MainMenuItem& i : m.items) out += std::string(i.separator() ? "-" : i.caption) + "|";
    return out;
}

TEST(MainMenus, FileHelpAndTheHiddenSystemMenuInOrder) {
    const auto& menus = MainMenus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_STREQ(menus[0].caption, "&File");
    EXPECT_EQ(captionsOf(menus[0]), "&Refresh|&Email|-|&Logs|-|&Options|-|&Close|");
    EXPECT_STREQ(menus[1].caption, "&Help");
    EXPECT_EQ(captionsOf(menus[1]), "&Contents|-|&FAQ's|&Support|Check for &Updates|-|&About|");
    EXPECT_TRUE(menus[0].inMenuBar);
    EXPECT_TRUE(menus[1].inMenuBar);
    EXPECT_FALSE(menus[2].inMenuBar);
    EXPECT_EQ(captionsOf(menus[2]), "&Restore|-|&Close|");
}

TEST(MainMenus, OnlyRefreshAndContentsHaveShortcuts) {
    std::set<std::string> withKeys;
    for (const MainMenu& m : MainMenus())
        for (const MainMenuItem& i : m.items)
            if (i.shortcut != MenuShortcut::None)
                withKeys.insert(std::string(i.name) + "=" + ShortcutText(i.shortcut));
    EXPECT_EQ(withKeys, (std::set<std::string>{"mnuContents=F1", "mnuRefresh=F5"}));
}

TEST(MainMenus, EveryCommandAndNameOnce) {
    std::set<int> commands;
    std::set<std::string> names;
    size_t items = 0, commandItems = 0;
    for (const MainMenu& m : MainMenus()) {
        for (const MainMenuItem& i : m.items) {
            ++items;
            names.insert(i.name);
            if (!i.separator()) {
                ++commandItems;
                commands.insert(int(i.command));
            }
        }
    }
    EXPECT_EQ(names.size(), items);
    EXPECT_EQ(commands.size(), commandItems);
}

TEST(MainPresenterHelp, ContentsOpenTheFileAndTheFaqContextItsAnchor) {
    test::AppFixture f;
    f.app.facts.programFolder = f.dir.path();
    const std::string file = f.dir.file("Nimbrel.html");
    EXPECT_EQ(f.controller.helpTarget(0).path, file);
    EXPECT_EQ(f.controller.helpTarget(0).fragment, "");
    EXPECT_EQ(f.controller.helpTarget(MainPresenter::kFaqContext).path, file);
    EXPECT_EQ(f.controller.helpTarget(MainPresenter::kFaqContext).fragment, "faq");
    EXPECT_EQ(MainPresenter::HelpNotFoundStatus(file), "Help file not found: " + file);
}

TEST(MainPresenterHelp, TheWindowsProgramOpensTheCompiledHelpAtTheFaqPage) {
    test::AppFixture f;
    f.app.facts.programFolder = f.dir.path();
    EXPECT_EQ(f.controller.compiledHelpFilePath(), f.dir.file("Nimbrel.chm"));
    EXPECT_EQ(MainPresenter::CompiledHelpTopic(0), "");
    EXPECT_EQ(MainPresenter::CompiledHelpTopic(MainPresenter::kFaqContext), "faq.html");
}

}  // namespace
}  // namespace nimbrel
