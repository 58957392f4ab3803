// The logs list's decisions, over real files in a temporary Logs folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "logbrowser/logs_list.h"
#include "support/app_fixture.h"
#include "support/case_names.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::exists;
using nimbrel::test::listNames;
using nimbrel::test::writeFile;

namespace {

struct RecordingView : LogsView {
    int refreshes = 0, details = 0, sessions = 0, closes = 0;
    std::vector<std::string> detailPaths;
    App* app = nullptr;
    void refresh() override { ++refreshes; }
    void showLogDetails() override {
        ++details;
        detailPaths.push_back(app->selectedLogPath);
    }
    void showSession() override { ++sessions; }
    void closeWindow() override { ++closes; }
    std::vector<std::pair<std::string, std::string>> compared;
    void showCompare(const std::string& older, const std::string& newer) override {
        compared.emplace_back(older, newer);
    }
};

struct Logs : AppFixture {
    RecordingView view;
    LogsList list{app, view};
    Logs() {
        primeFacts();
        std::filesystem::create_directories(logs());
        view.app = &app;
    }
    std::string log(const std::string& name, const std::string& bytes = "log") {
        const std::string path = logs() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    std::vector<std::string> filenames() const {
        std::vector<std::string> out;
        for (const auto& r : list.rows()) out.push_back(r.filename);
        return out;
    }
};

TEST(LogsList, ThousandsOfLogsAreListedByNameAndOnlyTheRowsShownReadTheirFiles) {
    Logs f;
    for (int i = 0; i < 3000; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "NB-2024%04d-%06d.log", 101 + i / 100, i % 100);
        f.log(name, std::string(static_cast<size_t>(i % 3) * 1024, 'x'));
    }
    f.fake.fs.entriesLookedAt = 0;
    f.list.Form_Load();
    ASSERT_EQ(f.list.rowCount(), 3000u);
    EXPECT_EQ(f.fake.fs.entriesLookedAt, 0u);
    // The newest first: 2999 % 3 == 2 kilobytes; each row's file is read once however often it is shown.
    EXPECT_EQ(f.list.row(0).filename, f.logs() + "/NB-20240130-000099.log");
    EXPECT_EQ(f.list.row(0).size, "2 kb");
    EXPECT_EQ(f.list.row(1).size, "1 kb");
    EXPECT_EQ(f.list.row(0).date.size(), 19u);
    f.list.row(0);
    EXPECT_EQ(f.fake.fs.entriesLookedAt, 2u);
    // A log deleted after the listing keeps its row with no date or size.
    std::filesystem::remove(f.logs() + "/NB-20240101-000002.log");
    EXPECT_EQ(f.list.row(2997).filename, f.logs() + "/NB-20240101-000002.log");
    EXPECT_EQ(f.list.row(2997).size, "");
    EXPECT_EQ(f.list.row(2997).date, "");
}

TEST(LogsList, HeaderAndWidths) {
    EXPECT_STREQ(LogsList::kHeaders[0], "#");
    EXPECT_STREQ(LogsList::kHeaders[1], "Date");
    EXPECT_STREQ(LogsList::kHeaders[2], "Filename");
    EXPECT_STREQ(LogsList::kHeaders[3], "Size");
    EXPECT_EQ(LogsList::filenameWidth(12000), 12000 - 1000 - 2500 - 1000 - 353);
}

TEST(LogsList, SizeInWholeKilobytesRoundedUp) {
    EXPECT_EQ(LogsList::sizeText(0), "0 kb");
    EXPECT_EQ(LogsList::sizeText(1), "1 kb");
    EXPECT_EQ(LogsList::sizeText(1024), "1 kb");
    EXPECT_EQ(LogsList::sizeText(1025), "2 kb");
    EXPECT_EQ(LogsList::sizeText(10 * 1024 * 1024), "10240 kb");
}

TEST(LogsList, NewestFirstRenumberedAndTheFirstSelected) {
    Logs f;
    const auto jan = f.log("NB-20260115-080000.log", std::string(3000, 'x'));
    const auto mar = f.log("NB-20260310-080000.LOG");
    const auto feb = f.log("NB-20260220-080000.log");
    f.log("NB-20260220-080000.rtf");
    f.log("nb-20260401-080000.log");
    f.log("readme.txt");
    std::filesystem::create_directories(f.logs() + "/NB-folder.log");
    f.list.Form_Load();
    EXPECT_EQ(f.filenames(), (std::vector<std::string>{mar, feb, jan}));
    ASSERT_EQ(f.list.rows().size(), 3u);
    EXPECT_EQ(f.list.rows()[0].number, "1");
    EXPECT_EQ(f.list.rows()[1].number, "2");
    EXPECT_EQ(f.list.rows()[2].number, "3");
    EXPECT_EQ(f.list.row(2).size, "3 kb");
    // The date column is the file's time in the user's format (dd/mm/yyyy hh:mm:ss here).
    EXPECT_EQ(f.list.row(0).date.size(), 19u);
    EXPECT_EQ(f.list.selected(), 0);
    EXPECT_TRUE(f.list.openEnabled());
    EXPECT_TRUE(f.list.clearEnabled());
    EXPECT_TRUE(f.list.fixedHeader());
    EXPECT_GE(f.view.refreshes, 1);
}

TEST(LogsList, SortIgnoresCase) {
    Logs f;
    const auto a = f.log("NB-b.log");
    const auto b = f.log("NB-A.log");
    const auto c = f.log("NB-C.log");
    f.list.Form_Load();
    EXPECT_EQ(f.filenames(), (std::vector<std::string>{c, a, b}));
}

TEST(LogsList, AnEmptyFolderDisablesOpenAndClear) {
    Logs f;
    f.log("NB-20260105-101010.rtf");
    f.list.Form_Load();
    EXPECT_TRUE(f.list.rows().empty());
    EXPECT_FALSE(f.list.openEnabled());
    EXPECT_FALSE(f.list.clearEnabled());
    EXPECT_FALSE(f.list.fixedHeader());
    EXPECT_EQ(f.list.selected(), -1);
    // Current and Close still work; Open has nothing to open.
    f.list.Toolbar_ButtonClick("Current");
    f.list.Toolbar_ButtonClick("Open");
    f.list.Toolbar_ButtonClick("Close");
    EXPECT_EQ(f.view.sessions, 1);
    EXPECT_EQ(f.view.details, 0);
    EXPECT_EQ(f.view.closes, 1);
}

TEST(LogsList, OpenAndDoubleClickShowTheChosenLog) {
    Logs f;
    const auto older = f.log("NB-20260101-000000.log");
    const auto newer = f.log("NB-20260202-000000.log");
    f.list.Form_Load();
    f.list.Toolbar_ButtonClick("Open");
    f.list.grdLogs_DblClick(1);
    f.list.Toolbar_ButtonClick("Nothing");
    EXPECT_EQ(f.view.detailPaths, (std::vector<std::string>{newer, older}));
    EXPECT_EQ(f.app.selectedLogPath, older);
}

TEST(LogsList, ClearAnsweredNoDeletesNothing) {
    Logs f;
    f.log("NB-20260101-000000.log");
    f.log("NB-20260101-000000.rtf");
    f.list.Form_Load();
    f.ui.answers = {answer::kNo};
    f.list.Toolbar_ButtonClick("Clear");
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Are you sure you wish to delete the logs?");
    EXPECT_EQ(f.ui.boxes[0].title, "Warning");
    EXPECT_EQ(f.ui.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(f.ui.boxes[0].icon, Icon::Critical);
    EXPECT_EQ(f.ui.boxes[0].defaultButton, 2);  // No: one Enter must not delete every log
    EXPECT_EQ(f.ui.beeps, 1);
    EXPECT_EQ(listNames(f.logs()).size(), 2u);
    EXPECT_EQ(f.list.rows().size(), 1u);
    EXPECT_TRUE(f.list.clearEnabled());
}

TEST(LogsList, ClearAnsweredYesDeletesEveryFileNamedByTheCode) {
    Logs f;
    f.log("NB-20260101-000000.log");
    f.log("NB-20260101-000000.rtf");
    f.log("NB-ErrorLog-1.txt");
    f.log("nb-lower.log");
    f.log("other.log");
    f.list.Form_Load();
    f.ui.answers = {answer::kYes};
    f.list.Toolbar_ButtonClick("Clear");
    auto left = listNames(f.logs());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"nb-lower.log", "other.log"}));
    EXPECT_TRUE(f.list.rows().empty());
    EXPECT_FALSE(f.list.openEnabled());
    EXPECT_FALSE(f.list.clearEnabled());
}

TEST(LogsList, ClearWithoutAnyLogFileDeletesNothing) {
    Logs f;
    f.log("NB-20260101-000000.rtf");
    f.list.Form_Load();
    f.ui.answers = {answer::kYes};
    f.list.ClearLogs();
    EXPECT_TRUE(exists(f.logs() + "/NB-20260101-000000.rtf"));
}

TEST(LogsList, AFileThatCannotBeDeletedIsReportedAndTheOthersStillGo) {
    Logs f;
    const auto locked = f.log("NB-20260101-000000.log");
    f.log("NB-20260101-000000.rtf");
    f.log("NB-20260202-000000.log");
    chmod(locked.c_str(), 0444);
    f.list.Form_Load();
    f.ui.answers = {answer::kYes, answer::kIgnore};
    f.list.ClearLogs();
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[1].buttons, Buttons::AbortRetryIgnore);
    EXPECT_NE(f.ui.boxes[1].text.find("frmLogs.ClearLogs"), std::string::npos) << f.ui.boxes[1].text;
    // Only the locked log is left (besides the error record of its failure).
    std::vector<std::string> logsLeft;
    for (const auto& n : listNames(f.logs()))
        if (n.find("ErrorLog") == std::string::npos) logsLeft.push_back(n);
    EXPECT_EQ(logsLeft, std::vector<std::string>{"NB-20260101-000000.log"});
    // What is left is still listed, and can be opened.
    EXPECT_EQ(f.filenames(), std::vector<std::string>{locked});
    EXPECT_TRUE(f.list.openEnabled());
}

TEST(LogsList, AMissingLogsFolderIsReported) {
    Logs f;
    std::filesystem::remove_all(f.logs());
    f.ui.answers = {answer::kIgnore};
    f.list.Form_Load();
    ASSERT_FALSE(f.ui.boxes.empty());
    EXPECT_NE(f.ui.boxes[0].text.find("frmLogs.Form_Load"), std::string::npos);
    EXPECT_TRUE(f.list.rows().empty());
}

}  // namespace

// Compare: which two logs, older first, from what is selected.
struct CompareCase {
    const char* name;
    std::vector<int> selected;  // rows of the newest-first list of four logs
    bool enabled;
    const char* older;
    const char* newer;
};

class LogsListCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(LogsListCompare, TakesTheSelectedPairOrTheNewest) {
    Logs f;
    for (const char* n : {"NB-20261221-090000.log", "NB-20261222-090000.log", "NB-20261223-090000.log",
                          "NB-20261224-090000.log"})
        f.log(n);
    f.list.Form_Load();
    f.list.selectRows(GetParam().selected);
    EXPECT_EQ(f.list.compareEnabled(), GetParam().enabled);
    f.list.Toolbar_ButtonClick("Compare");
    if (!GetParam().enabled) {
        EXPECT_TRUE(f.view.compared.empty());
        return;
    }
    ASSERT_EQ(f.view.compared.size(), 1u);
    EXPECT_EQ(f.view.compared[0].first, f.logs() + "/" + GetParam().older);
    EXPECT_EQ(f.view.compared[0].second, f.logs() + "/" + GetParam().newer);
    EXPECT_TRUE(f.ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogsListCompare,
    testing::Values(
        CompareCase{"two rows", {1, 3}, true, "NB-20261221-090000.log", "NB-20261223-090000.log"},
        CompareCase{
            "two rows chosen bottom up", {3, 2}, true, "NB-20261221-090000.log", "NB-20261222-090000.log"},
        CompareCase{"one row with the newest", {2}, true, "NB-20261222-090000.log", "NB-20261224-090000.log"},
        CompareCase{
            "the newest with the one before", {0}, true, "NB-20261223-090000.log", "NB-20261224-090000.log"},
        CompareCase{"three rows", {0, 1, 2}, false, "", ""}, CompareCase{"none", {}, false, "", ""}),
    nimbrel::test::CaseNames([](const CompareCase& c) { return std::string(c.name); }));

TEST(LogsList, CompareNeedsTwoLogs) {
    Logs f;
    f.log("NB-20261224-090000.log");
    f.list.Form_Load();
    EXPECT_EQ(f.list.selectedRows(), std::vector<int>{0});
    EXPECT_FALSE(f.list.compareEnabled());
    f.log("NB-20261225-090000.log");
    f.list.Form_Load();
    EXPECT_TRUE(f.list.compareEnabled());  // the newest, chosen at load, with the one before it
}
