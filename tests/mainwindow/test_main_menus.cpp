#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
    EXPECT_EQ(captionsOf(menus[0]), "&Refresh|&Email|Email &Preview...|-|&Logs|-|&Options|-|&Close|");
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

// A window that records what the menu commands ask of it, and the procedure each window is shown under.
struct RecordingMainWindow : MainCommandView {
    App& app;
    bool compiledHelp = false;
    bool failShow = false;
    std::vector<std::string> calls;
    explicit RecordingMainWindow(App& a) : app(a) {}
    void showModalWindow(MainWindowKind w) override {
        static const char* const names[] = {"Options", "Logs", "About", "Updates"};
        calls.push_back(std::string("show ") + names[int(w)] + " under " + app.stack.entries().back());
        if (failShow) platform::raise(7, "Out of memory");
    }
    void setStatusText(const std::string& t) override { calls.push_back("status " + t); }
    bool opensCompiledHelp() const override { return compiledHelp; }
    void openHelpTarget(const HelpTarget& t) override {
        calls.push_back("help " + t.path + "#" + t.fragment);
    }
    void openAddress(const std::string& url) override {
        calls.push_back("open " + url + " under " + app.stack.entries().back());
    }
    void closeMainWindow() override { calls.push_back("close under " + app.stack.entries().back()); }
    void restoreFromTray() override { calls.push_back("restore"); }
};

TEST(MainPresenterCommands, EachCommandItsWindowAndItsTraceName) {
    struct Case {
        MainCommand command;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {MainCommand::Options, {"show Options under frmMain.mnuOptions_Click"}},
        {MainCommand::Logs, {"show Logs under frmMain.mnuLogs_Click"}},
        {MainCommand::About, {"show About under frmMain.mnuAbout_Click"}},
        {MainCommand::Updates,
         {"status Checking for updates ...", "show Updates under frmMain.mnuUpdates_Click", "status Ready"}},
        {MainCommand::Close, {"close under frmMain.mnuClose_Click"}},
        {MainCommand::SysClose, {"close under frmMain.mnuClose_Click"}},
        {MainCommand::Support, {"open http://127.0.0.1:9 under frmMain.mnuSupport_Click"}},
        {MainCommand::SysRestore, {"restore"}},
    };
    for (const Case& c : cases) {
        test::AppFixture f;
        RecordingMainWindow window(f.app);
        f.controller.Command(c.command, window);
        EXPECT_EQ(window.calls, c.calls) << int(c.command);
        EXPECT_TRUE(f.app.stack.entries().empty());
    }
}

TEST(MainPresenterCommands, AWindowThatFailsIsReportedUnderItsCommandAndTheStatusStillReturns) {
    test::AppFixture f;
    f.primeFacts();
    RecordingMainWindow window(f.app);
    window.failShow = true;
    f.ui.answers = {answer::kIgnore};
    f.controller.Command(MainCommand::Updates, window);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Nimbrel.frmMain.mnuUpdates_Click"), std::string::npos);
    EXPECT_EQ(window.calls.back(), "status Ready");
}

TEST(MainPresenterCommands, HelpOpensOnlyAFileThatIsThereInTheFrontEndsViewer) {
    for (const bool compiled : {false, true}) {
        test::AppFixture f;
        f.app.facts.programFolder = f.dir.path();
        RecordingMainWindow window(f.app);
        window.compiledHelp = compiled;
        const std::string file = f.dir.file(compiled ? "Nimbrel.chm" : "Nimbrel.html");
        f.controller.Command(MainCommand::FAQs, window);
        test::writeFile(f.dir.file("Nimbrel.html"), "help");  // the other kind's file does not count
        test::writeFile(f.dir.file("Nimbrel.chm"), "help");
        f.controller.Command(MainCommand::Contents, window);
        f.controller.Command(MainCommand::FAQs, window);
        EXPECT_EQ(window.calls,
                  (std::vector<std::string>{"status Help file not found: " + file, "help " + file + "#",
                                            "help " + file + (compiled ? "#faq.html" : "#faq")}))
            << compiled;
    }
    test::AppFixture f;
    f.app.facts.programFolder = f.dir.path();
    std::filesystem::create_directory(f.dir.file("Nimbrel.html"));  // a folder of that name is no help file
    RecordingMainWindow window(f.app);
    f.controller.Command(MainCommand::Contents, window);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"status Help file not found: " + f.dir.file("Nimbrel.html")}));
}

}  // namespace
}  // namespace nimbrel
