// Saved logs read from their files as streams: the same rows as the whole text gives, whatever the
// pieces; a file that is no log costs its opening alone, however big it is; a row has a cap.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "compare/compare_command.h"
#include "compare/log_compare.h"
#include "compare/log_reader.h"
#include "platform/linux/backends.h"
#include "sessionlog/changes_since.h"
#include "support/case_names.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// Counts the bytes read from files, whole or as streams.
using CountingFileSystem = RefusingFileSystem;

const std::string kRule(80, '=');
const std::string kHead = kRule + "\r\nNimbrel Session Log\t\t: Version: 2027.2.0.1\r\n" + kRule + "\r\n";
const std::string kFoot =
    kRule + "\r\nThis Session Log was created by Nimbrel from Brindle Works\r\nWebsite: x\r\n" + kRule;

// A log of rows across many pieces of a file read: sections, headings, numbered rows, notices.
std::string bigLog(int rows, int changedEvery) {
    std::string t = kHead + "Session Date\t\t\t: 24/12/2026 09:30:15\r\n" + std::string(80, '-') + "\r\n";
    for (int i = 0; i < rows; ++i) {
        if (i % 400 == 0) t += "\r\n== Section " + std::to_string(i / 400) + " (Count: 400) ==\r\n";
        if (i % 100 == 0) t += "Group " + std::to_string(i / 100) + "\r\n";
        if (i % 97 == 0) t += "*** notice " + std::to_string(i) + " ***\r\n";
        const std::string v =
            "value " + std::to_string(i) + (changedEvery && i % changedEvery == 0 ? "!" : "");
        t += i % 10 == 9 ? std::to_string(i % 100) + ".\t" + v + "\r\n"
                         : "Row " + std::to_string(i) + "\t\t: " + v + "\r\n";
    }
    return t + kFoot;
}

void expectSameLog(const SavedLog& a, const SavedLog& b) {
    EXPECT_EQ(a.isLog, b.isLog);
    EXPECT_EQ(a.complete, b.complete);
    EXPECT_EQ(a.product, b.product);
    EXPECT_EQ(a.version, b.version);
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (size_t s = 0; s < a.sections.size(); ++s) {
        EXPECT_EQ(a.sections[s].title, b.sections[s].title);
        ASSERT_EQ(a.sections[s].rows.size(), b.sections[s].rows.size()) << a.sections[s].title;
        for (size_t r = 0; r < a.sections[s].rows.size(); ++r) {
            const auto &x = a.sections[s].rows[r], &y = b.sections[s].rows[r];
            EXPECT_TRUE(x.kind == y.kind && x.group == y.group && x.label == y.label && x.value == y.value)
                << a.sections[s].title << " row " << r;
        }
    }
}

std::vector<std::string> lines(const LogComparison& c) {
    std::vector<std::string> out;
    for (const auto& d : c.differences) out.push_back(DifferenceLine(d));
    return out;
}

struct StreamCase {
    const char* name;
    std::string text;
};

class LogFileStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(LogFileStreams, GiveWhatTheWholeTextGives) {
    TempDir dir;
    CountingFileSystem fs;
    const std::string path = dir.file("NB-1.log");
    writeFile(path, GetParam().text);
    const LoadedLog loaded = LoadSavedLog(fs, path);
    const SavedLog whole = ReadSavedLog(GetParam().text);
    expectSameLog(loaded.log, whole);
    EXPECT_EQ(loaded.problem.empty(), whole.isLog);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFileStreams,
    testing::Values(StreamCase{"a log of many pieces", bigLog(20000, 0)},
                    StreamCase{"LF line ends",
                               "================\nNimbrel Session Log\t: Version: 1\n== A ==\nB\t: c\n"},
                    StreamCase{"cut off in a row", bigLog(20000, 0).substr(0, 300001)},
                    StreamCase{"cut off between CR and LF", kHead + "\r\n== A ==\r\nB\t: c\r"},
                    StreamCase{"a byte order mark", "\xEF\xBB\xBF" + kHead + kFoot}, StreamCase{"empty", ""},
                    StreamCase{"binary", std::string("\x7f"
                                                     "ELF\x02\x01\x01\0\0\0",
                                                     10)}),
    CaseNames([](const StreamCase& c) { return std::string(c.name); }));

TEST(LogFileStreams, TwoLogsComparedFromTheirFilesAsFromTheirTexts) {
    TempDir dir;
    CountingFileSystem fs;
    const std::string a = bigLog(20000, 0), b = bigLog(19990, 1000);
    writeFile(dir.file("a.log"), a);
    writeFile(dir.file("b.log"), b);
    writeFile(dir.file("cut.log"), b.substr(0, b.size() / 2));
    for (const bool all : {false, true}) {
        for (const auto& [older, newer] : std::vector<std::pair<std::string, std::string>>{
                 {"a.log", "b.log"}, {"b.log", "a.log"}, {"a.log", "cut.log"}, {"cut.log", "a.log"}}) {
            const FileComparison f = CompareLogFiles(fs, dir.file(older), dir.file(newer), all);
            ASSERT_TRUE(f.compared) << older << " " << newer;
            const LogComparison expected = CompareSavedLogs(ReadSavedLog(readFile(dir.file(older))),
                                                            ReadSavedLog(readFile(dir.file(newer))), all);
            EXPECT_EQ(lines(f.comparison), lines(expected)) << older << " " << newer;
            EXPECT_EQ(f.comparison.volatileLeftOut, expected.volatileLeftOut);
            EXPECT_EQ(f.comparison.olderComplete, expected.olderComplete);
            EXPECT_EQ(f.comparison.newerComplete, expected.newerComplete);
            EXPECT_FALSE(expected.differences.empty());
        }
    }
}

TEST(LogFileStreams, AGigabyteFileWithoutALineEndIsRefusedAfterItsFirstPiece) {
    TempDir dir;
    CountingFileSystem fs;
    const std::string sparse = dir.file("NB-20991231-235959.log");
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    writeFile(dir.file("good.log"), bigLog(100, 0));

    const CompareCommandResult r = RunCompareCommand(fs, sparse, dir.file("good.log"), false);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "nimbrel-report: " + sparse + " is not a Nimbrel session log\n");
    EXPECT_EQ(r.out, "");
    // Its first line is cut at the cap: a piece or two of the file, not a gigabyte.
    EXPECT_LE(fs.bytesRead, kMaxRowBytes + 2 * kReadPieceBytes);

    fs.bytesRead = 0;
    const CompareCommandResult back = RunCompareCommand(fs, dir.file("good.log"), sparse, false);
    EXPECT_EQ(back.exitCode, 2);
    EXPECT_EQ(back.err, "nimbrel-report: " + sparse + " is not a Nimbrel session log\n");
    EXPECT_LE(fs.bytesRead, kMaxRowBytes + 2 * kReadPieceBytes);
}

TEST(LogFileStreams, ARowLongerThanTheCapKeepsItsStartAndTheRowsAfterItRead) {
    TempDir dir;
    CountingFileSystem fs;
    const std::string huge(3 * kMaxRowBytes + 17, 'v');
    writeFile(dir.file("long.log"), kHead + "\r\n== A ==\r\nLong\t: " + huge + "\r\nAfter\t: 1\r\n" + kFoot);
    const LoadedLog loaded = LoadSavedLog(fs, dir.file("long.log"));
    ASSERT_TRUE(loaded.problem.empty());
    EXPECT_TRUE(loaded.log.complete);
    const ReportRow* row = loaded.log.find("A", "Long");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, huge.substr(0, kMaxRowBytes - std::string("Long\t: ").size()));
    ASSERT_NE(loaded.log.find("A", "After"), nullptr);
    EXPECT_EQ(loaded.log.find("A", "After")->value, "1");
}

// The count after a run is the number of differences the comparison finds, however the earlier log
// reads; and an earlier file that is no log costs its opening alone.
TEST(ChangesSinceTheLastLog, CountsWhatTheComparisonFindsAndStopsAtAFileThatIsNoLog) {
    SavedRuns r;
    const std::string first = r.run();
    r.fake.profile.write("General", "SplashScreen", "0", r.ini());
    const std::string second = r.run();
    const size_t expected =
        CompareSavedLogs(ReadSavedLog(readFile(first)), ReadSavedLog(readFile(second))).differences.size();
    EXPECT_EQ(expected, 1u);
    EXPECT_EQ(ChangesSinceLastLog(r.app), expected);

    // A bigger earlier log with the same sections and many rows more, newest by its name.
    std::string bigger = readFile(first);
    const size_t at = bigger.find("== Computer Details ==");
    ASSERT_NE(at, std::string::npos);
    std::string extra = "== Extra ==\r\n";
    for (int i = 0; i < 30000; ++i)
        extra += "Extra row " + std::to_string(i) + "\t: " + std::to_string(i) + "\r\n";
    bigger.insert(at, extra + "\r\n");
    const std::string biggerPath = r.logs() + "/NB-20991231-000000.log";
    writeFile(biggerPath, bigger);
    EXPECT_EQ(
        ChangesSinceLastLog(r.app),
        CompareSavedLogs(ReadSavedLog(bigger), ReadSavedLog(r.app.run.log.plainText())).differences.size());
    EXPECT_EQ(ChangesSinceLastLog(r.app), 30001u);

    const int fd = ::open(biggerPath.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    r.fake.fs.bytesRead = 0;
    EXPECT_EQ(ChangesSinceLastLog(r.app), std::nullopt);
    EXPECT_LE(r.fake.fs.bytesRead, kMaxRowBytes + 2 * kReadPieceBytes);
}

}  // namespace
