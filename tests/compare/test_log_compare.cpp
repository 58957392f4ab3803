// Two saved logs compared: what differs, in the newer log's order, the rows that change on every run
// left out; the command line's lines and exit statuses; the status after a run.
#include <gtest/gtest.h>

#include "compare/log_compare.h"
#include "support/case_names.h"
#include "support/process.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

std::vector<std::string> lines(const LogComparison& c) {
    std::vector<std::string> out;
    for (const auto& d : c.differences) out.push_back(DifferenceLine(d));
    return out;
}

// The same workstation run twice: one setting, the physical memory and an ACCPAC module changed between.
struct TwoRuns : SavedRuns {
    std::string older, newer;
    TwoRuns() {
        older = run();
        fake.profile.write("General", "SplashScreen", "0", ini());
        fake.memory.snap->totalPhysical = 17179869184ull;
        app.memory->Refresh();  // a run takes the snapshot of its program's start, as the next start would
        fake.accpac.values.applications = {{"GL", "00"}, {"PM", "00"}, {"AR", "00"}};
        newer = run();
    }
};

const std::vector<std::string> kThree = {
    "Software Settings / [General] / SplashScreen: Yes \xE2\x86\x92 No",
    "Memory Details / Physical Memory / Total Memory: 8.00 GB \xE2\x86\x92 16.0 GB",
    "ACCPAC Modules in Active Company / 2.: (none) \xE2\x86\x92 Project Costing",
};

}  // namespace

TEST(CompareLogs, OneSettingTheMemoryAndAModuleAreExactlyTheDifferences) {
    TwoRuns r;
    const SavedLog a = ReadSavedLog(readFile(r.older)), b = ReadSavedLog(readFile(r.newer));
    EXPECT_EQ(lines(CompareSavedLogs(a, b)), kThree);
    // With every row: the session date (a minute on) too, in its place at the top.
    std::vector<std::string> all = kThree;
    all.insert(all.begin(),
               "Session Log / Session Date: 24/12/2026 09:30:15 \xE2\x86\x92 24/12/2026 09:31:15");
    EXPECT_EQ(lines(CompareSavedLogs(a, b, true)), all);
    // And the run said so beside "Ready".
    EXPECT_EQ(r.ui.lastStatus(), "Ready");
    ASSERT_EQ(r.ui.changesStatuses.size(), 2u);
    EXPECT_EQ(r.ui.changesStatuses[0], "");  // the first run had nothing to compare with
    EXPECT_EQ(r.ui.changesStatuses[1], "3 changes since the last log");
}

// A front end without the panel: the Logs folder is not searched for the previous log, nor is that
// log read, for a count nobody would see.
TEST(CompareLogs, NoCountIsWorkedOutWhereNoneIsShown) {
    SavedRuns r;
    r.ui.showsChanges = false;
    r.run();
    const size_t readBefore = r.fake.fs.bytesRead;
    r.fake.fs.namePasses.clear();
    r.run();
    EXPECT_TRUE(r.ui.changesStatuses.empty());
    for (const auto& folder : r.fake.fs.namePasses) EXPECT_NE(folder, r.app.facts.logsFolder);
    // The second run read no more than the first: nothing of the first run's log.
    SavedRuns shown;
    shown.run();
    const size_t shownBefore = shown.fake.fs.bytesRead;
    shown.run();
    EXPECT_LT(r.fake.fs.bytesRead - readBefore, shown.fake.fs.bytesRead - shownBefore);
    ASSERT_FALSE(shown.ui.changesStatuses.empty());
    EXPECT_EQ(shown.ui.changesStatuses.back(), "No changes since the last log");
}

TEST(CompareLogs, IdenticalLogsHaveNoDifferences) {
    SavedRuns r;
    const SavedLog a = ReadSavedLog(readFile(r.run()));
    const SavedLog b = ReadSavedLog(readFile(r.run()));
    EXPECT_TRUE(CompareSavedLogs(a, b).differences.empty());
    EXPECT_EQ(CompareSavedLogs(a, b).volatileLeftOut, 1u);  // the session date
    EXPECT_EQ(r.ui.changesStatuses.back(), "No changes since the last log");
}

TEST(CompareLogs, RemovedRowsFollowTheirSectionAndGoneSectionsComeLast) {
    const std::string rule(80, '='),
        head = rule + "\r\nNimbrel Session Log\t: Version: 1.0.0.0\r\n" + rule + "\r\n";
    const std::string foot =
        rule + "\r\nThis Session Log was created by Nimbrel from Brindle Works\r\n" + rule;
    const SavedLog older = ReadSavedLog(head +
                                        "\r\n== A ==\r\nx\t: 1\r\ny\t: 2\r\n\r\n== Gone ==\r\nz\t: 3\r\n"
                                        "\r\n== B ==\r\nw\t: 4\r\n" +
                                        foot);
    const SavedLog newer =
        ReadSavedLog(head + "\r\n== B ==\r\nw\t: 5\r\n\r\n== A ==\r\nq\t: \r\nx\t: 1\r\n" + foot);
    EXPECT_EQ(lines(CompareSavedLogs(older, newer)),
              (std::vector<std::string>{"B / w: 4 \xE2\x86\x92 5", "A / q: (none) \xE2\x86\x92 (empty)",
                                        "A / y: 2 \xE2\x86\x92 (none)", "Gone / z: 3 \xE2\x86\x92 (none)"}));
}

TEST(CompareLogs, ACutOffLogComparesAsFarAsItGoes) {
    TwoRuns r;
    const std::string whole = readFile(r.older);
    const std::string cut = whole.substr(0, whole.find("Virtual Memory") + 3);
    const SavedLog a = ReadSavedLog(readFile(r.newer)), b = ReadSavedLog(cut);
    ASSERT_TRUE(b.isLog);
    EXPECT_FALSE(b.complete);
    const LogComparison c = CompareSavedLogs(b, a);
    EXPECT_FALSE(c.olderComplete);
    // What it holds still compares; what it never reached is not "added".
    EXPECT_EQ(lines(c), (std::vector<std::string>{kThree[0], kThree[1]}));
}

TEST(CompareLogs, VolatileRowsAreKnownByLabel) {
    struct Case {
        const char* label;
        const char* value;
        bool isVolatile;
    };
    for (const Case& c :
         {Case{"Session Date", "24/12/2026", true}, Case{"Startup Time", "00:00:01 (hh:mm:ss)", true},
          Case{"Processing Time", "00:00:01 (hh:mm:ss)", true}, Case{"Available Memory", "4.00 GB", true},
          Case{"Memory Load", "45%", true}, Case{"Free Disk Space", "3 GB", true},
          Case{"Error Log File", "x.log", true}, Case{"Total Memory", "8.00 GB", false},
          Case{"Version", "6.6A", false}, Case{"Idle Time", "never", false}})
        EXPECT_EQ(IsVolatileRow("Any", ReportRow{RowKind::Detail, "", c.label, c.value}), c.isVolatile)
            << c.label;
}

// nimbrel-report --compare, as a script runs it.
struct CompareCommandCase {
    const char* name;
    std::vector<std::string> args;  // OLD, NEW stand for the two runs' logs
    int exitCode;
    std::vector<std::string> out;
    std::string errHas;
};

class CompareCommand : public testing::TestWithParam<CompareCommandCase> {};

TEST_P(CompareCommand, PrintsTheDifferencesAndExitsAsDiffDoes) {
    static TwoRuns pair;  // one pair of runs for every case
    TwoRuns* runs = &pair;
    TempDir dir;
    writeFile(dir.file("cut.log"), readFile(runs->older).substr(0, 900));
    writeFile(dir.file("text.log"), "not a log\n");
    std::vector<std::string> args{"--compare"};
    for (const auto& a : GetParam().args)
        args.push_back(a == "OLD" ? runs->older : a == "NEW" ? runs->newer : a[0] == '-' ? a : dir.file(a));
    const auto r = runProcess(NIMBREL_BINARY_DIR "/nimbrel-report", args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    std::string expected;
    for (const auto& l : GetParam().out) expected += l + "\n";
    EXPECT_EQ(r.out, expected);
    if (GetParam().errHas.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(GetParam().errHas), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareCommand,
    testing::Values(
        CompareCommandCase{"three differences", {"OLD", "NEW"}, 1, kThree, ""},
        CompareCommandCase{
            "all rows",
            {"OLD", "NEW", "--all"},
            1,
            {"Session Log / Session Date: 24/12/2026 09:30:15 \xE2\x86\x92 24/12/2026 09:31:15", kThree[0],
             kThree[1], kThree[2]},
            ""},
        CompareCommandCase{"identical", {"NEW", "NEW"}, 0, {}, ""},
        CompareCommandCase{"cut off", {"cut.log", "OLD"}, 0, {}, "cut.log is incomplete (cut off)"},
        CompareCommandCase{"not a log", {"OLD", "text.log"}, 2, {}, "text.log is not a Nimbrel session log"},
        CompareCommandCase{
            "missing file", {"OLD", "missing.log"}, 2, {}, "missing.log: No such file or directory"},
        CompareCommandCase{"one file", {"OLD"}, 2, {}, "--compare takes two saved logs"}),
    nimbrel::test::CaseNames([](const CompareCommandCase& c) { return std::string(c.name); }));
