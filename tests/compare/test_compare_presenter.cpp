// The compare window's decisions: the groups of differences, the texts around them, the box that shows
// every row, and logs that cannot be compared.
#include <gtest/gtest.h>

#include "compare/compare_presenter.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using namespace nimbrel::test;

TEST(ComparePresenter, GroupsTheDifferencesBySectionSideBySide) {
    SavedRuns r;
    const std::string older = r.run();
    r.fake.profile.write("General", "SplashScreen", "0", r.ini());
    r.fake.accpac.values.applications = {{"GL", "00"}};
    const std::string newer = r.run();
    ComparePresenter p(r.app, older, newer);
    p.Form_Load();
    EXPECT_EQ(p.olderHeading(), "Older: NB-20261224-093015.log");
    EXPECT_EQ(p.newerHeading(), "Newer: NB-20261224-093115.log");
    EXPECT_EQ(p.summary(), "2 differences (1 row that changes on every run left out).");
    ASSERT_EQ(p.groups().size(), 2u);
    EXPECT_EQ(p.groups()[0].section, "Software Settings");
    ASSERT_EQ(p.groups()[0].lines.size(), 1u);
    EXPECT_EQ(p.groups()[0].lines[0].label, "[General] / SplashScreen");
    EXPECT_EQ(p.groups()[0].lines[0].older, "Yes");
    EXPECT_EQ(p.groups()[0].lines[0].newer, "No");
    EXPECT_EQ(p.groups()[1].section, "ACCPAC Modules in Active Company");
    EXPECT_EQ(p.groups()[1].lines[0].older, "Accounts Receivable");
    EXPECT_EQ(p.groups()[1].lines[0].newer, "(none)");
    EXPECT_EQ(p.groups()[1].lines[0].change, Change::Removed);

    p.setShowAll(true);
    EXPECT_EQ(p.summary(), "3 differences.");
    EXPECT_EQ(p.groups()[0].section, "Session Log");
    p.setShowAll(false);
    EXPECT_EQ(p.differenceCount(), 2u);
}

TEST(ComparePresenter, SaysWhatStopsAComparison) {
    SavedRuns r;
    const std::string older = r.run();
    writeFile(r.dir.file("Logs/NB-20261224-100000.log"), readFile(older).substr(0, 1200));
    writeFile(r.dir.file("notes.txt"), "shopping list\n");

    ComparePresenter cut(r.app, older, r.dir.file("Logs/NB-20261224-100000.log"));
    cut.Form_Load();
    EXPECT_FALSE(cut.failed());
    EXPECT_EQ(cut.summary(), "No differences. The newer log is incomplete: it was cut off.");

    ComparePresenter text(r.app, older, r.dir.file("notes.txt"));
    text.Form_Load();
    EXPECT_TRUE(text.failed());
    EXPECT_TRUE(text.groups().empty());
    EXPECT_EQ(text.summary(),
              "The logs cannot be compared: " + r.dir.file("notes.txt") + " is not a Nimbrel session log.");

    ComparePresenter missing(r.app, r.dir.file("Logs/gone.log"), older);
    missing.Form_Load();
    EXPECT_EQ(missing.summary(), "The logs cannot be compared: Cannot read " + r.dir.file("Logs/gone.log") +
                                     ": No such file or directory.");
}

struct ColumnsCase {
    const char* name;
    std::array<int, 3> needed;
    int available;
    std::array<int, 3> widths;
};

class CompareColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(CompareColumns, AreSizedToTheirTextsWithinTheList) {
    const ColumnsCase& c = GetParam();
    EXPECT_EQ(ComparePresenter::ColumnWidths(c.needed, c.available, 40), c.widths);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareColumns,
                         ::testing::Values(
                             // Room for all: each as wide as its texts, the last takes the rest.
                             ColumnsCase{"AllFit", {300, 100, 120}, 700, {300, 100, 300}},
                             // A long row name and short values: the values keep theirs, the name the rest.
                             ColumnsCase{"LongRowName", {900, 100, 120}, 700, {480, 100, 120}},
                             // Two wide columns share what the narrow one leaves.
                             ColumnsCase{"TwoWide", {800, 800, 100}, 700, {300, 300, 100}},
                             ColumnsCase{"AllWide", {800, 800, 800}, 600, {200, 200, 200}},
                             // Never below the least width.
                             ColumnsCase{"NoRoom", {800, 800, 800}, 60, {40, 40, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });
