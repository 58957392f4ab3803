// The names of the files of the Logs folder, which the run, e-mail, the logs list and the changes count
// share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "core/log_files.h"
#include "core/text.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;

namespace {

TEST(SavedLogFiles, BaseNameAndPathOfARunsPair) {
    EXPECT_EQ(SavedLogBaseName("20261224-093015"), "NB-20261224-093015");
    AppFixture f;
    f.primeFacts();
    EXPECT_EQ(SavedLogBasePath(f.app, "20261224-093015"), f.app.facts.logsFolder + "/NB-20261224-093015");
    EXPECT_EQ(SavedLogPattern(), "nb*.log");
}

TEST(SavedLogFiles, TheProgramsFilesStartWithTheCodeExactly) {
    const std::pair<const char*, bool> cases[] = {{"NB-20261224-093015.rtf", true},
                                                  {"NB-ErrorLog-PC-1.txt", true},
                                                  {"NB", true},
                                                  {"nb-20261224-093015.log", false},
                                                  {"N", false},
                                                  {"XNB-1.log", false}};
    for (auto [name, ours] : cases) EXPECT_EQ(IsProgramLogsFile(name), ours) << name;
}

struct NameCase {
    const char* name;
    bool listed;
    const char* label;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class SavedLogName : public testing::TestWithParam<NameCase> {};

TEST_P(SavedLogName, ByCodeAndExtension) {
    EXPECT_EQ(IsSavedLogName(GetParam().name), GetParam().listed);
    // Every saved log is one of the program's files; Clear deletes those.
    if (GetParam().listed) {
        EXPECT_TRUE(IsProgramLogsFile(GetParam().name));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SavedLogName,
                         testing::Values(NameCase{"NB-20260105-101010.log", true, "UpperCodeLowerExt"},
                                         NameCase{"NB-20260105-101010.LOG", true, "UpperExt"},
                                         NameCase{"NB-20260105-101010.Log", true, "MixedExt"},
                                         NameCase{"nb-20260105-101010.log", false, "LowerCode"},
                                         NameCase{"Nb-20260105-101010.log", false, "MixedCode"},
                                         NameCase{"NB-20260105-101010.rtf", false, "RichText"},
                                         NameCase{"NB-ErrorLog-1.txt", false, "ErrorLog"},
                                         NameCase{"XNB-1.log", false, "CodeNotFirst"},
                                         NameCase{"NB.log", true, "BareCode"},
                                         NameCase{".log", false, "TooShort"}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

// The runs of one second: the plain stamp, then _002 ... _999, each a run stamp, in the order they saved
// when names are compared without case newest first (as the logs list and the previous log look).
TEST(RunStamps, RunsOfOneSecondSortNewestFirstBetweenTheSecondsAround) {
    EXPECT_EQ(RunStamp("20261224-093015", 1), "20261224-093015");
    EXPECT_EQ(RunStamp("20261224-093015", 2), "20261224-093015_002");
    EXPECT_EQ(RunStamp("20261224-093015", 999), "20261224-093015_999");
    std::vector<std::string> saved;  // in the order the runs saved
    saved.push_back("NB-20261224-093014_999.log");
    for (int n : {1, 2, 3, 9, 10, 11, 99, 100, 101, 998, 999})
        saved.push_back(SavedLogBaseName(RunStamp("20261224-093015", n)) + ".log");
    saved.push_back("NB-20261224-093016.log");
    std::vector<std::string> listed = saved;
    std::sort(listed.begin(), listed.end(),
              [](const std::string& a, const std::string& b) { return LowerAscii(a) > LowerAscii(b); });
    std::reverse(listed.begin(), listed.end());
    EXPECT_EQ(listed, saved);
    for (const auto& name : saved) {
        EXPECT_TRUE(IsSavedLogName(name)) << name;
        EXPECT_TRUE(IsRunStamp(name.substr(3, name.size() - 7))) << name;
    }
    for (const char* stamp :
         {"20261224-09301", "20261224-093015_", "20261224-093015_001", "20261224-093015_02",
          "20261224-093015-002", "20261224_093015", "2026122x-093015", "20261224-093015_0022"})
        EXPECT_FALSE(IsRunStamp(stamp)) << stamp;
}

class RunPairs : public testing::Test {
protected:
    void SetUp() override {
        f.primeFacts();
        std::filesystem::create_directories(f.logs());
    }
    std::string at(const std::string& name) const { return f.logs() + "/" + name; }
    AppFixture f;
};

TEST_F(RunPairs, TheFirstRunOfASecondTakesThePlainStamp) {
    const SavedPair pair = SaveRunPair(f.app, "20261224-093015", "log", "rtf");
    EXPECT_EQ(pair.stamp, "20261224-093015");
    EXPECT_TRUE(pair.log && pair.rtf && !pair.rtfFailure);
    EXPECT_EQ(nimbrel::test::readFile(at("NB-20261224-093015.log")), "log");
    EXPECT_EQ(nimbrel::test::readFile(at("NB-20261224-093015.rtf")), "rtf");
}

// Whatever holds a name of the pair (another run's file, a file left alone, a link planted there)
// sends the run to the next name; it is left as it was, and no half pair stays behind.
TEST_F(RunPairs, ANameTakenByAnythingGoesToTheNextAndIsLeftAlone) {
    nimbrel::test::TempDir elsewhere;
    nimbrel::test::writeFile(elsewhere.file("passwd"), "root:x:0:0\n");
    nimbrel::test::writeFile(at("NB-20261224-093015.log"), "an earlier run's log");
    nimbrel::test::writeFile(at("NB-20261224-093015_002.rtf"), "a pair's rtf whose log was deleted");
    std::filesystem::create_symlink(elsewhere.file("passwd"), at("NB-20261224-093015_003.log"));
    std::filesystem::create_symlink(elsewhere.file("new"), at("NB-20261224-093015_004.rtf"));
    const auto before = nimbrel::test::listNames(f.logs());
    const SavedPair pair = SaveRunPair(f.app, "20261224-093015", "log", "rtf");
    EXPECT_EQ(pair.stamp, "20261224-093015_005");
    auto after = nimbrel::test::listNames(f.logs());
    std::vector<std::string> expected = before;
    expected.push_back("NB-20261224-093015_005.log");
    expected.push_back("NB-20261224-093015_005.rtf");
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(nimbrel::test::readFile(at("NB-20261224-093015.log")), "an earlier run's log");
    EXPECT_EQ(nimbrel::test::readFile(at("NB-20261224-093015_002.rtf")),
              "a pair's rtf whose log was deleted");
    EXPECT_EQ(nimbrel::test::readFile(elsewhere.file("passwd")), "root:x:0:0\n");
    EXPECT_EQ(nimbrel::test::listNames(elsewhere.path()), std::vector<std::string>{"passwd"});
}

TEST_F(RunPairs, ASecondWhoseEveryNameIsTakenIsAFailureThatSaysSo) {
    for (int n = 1; n <= kRunsPerSecond; ++n)
        nimbrel::test::writeFile(at(SavedLogBaseName(RunStamp("20261224-093015", n)) + ".rtf"), "");
    try {
        SaveRunPair(f.app, "20261224-093015", "log", "rtf");
        ADD_FAILURE() << "saved";
    } catch (const platform::Failure& e) {
        EXPECT_NE(e.description().find("every name of the second 20261224-093015 is taken"),
                  std::string::npos)
            << e.description();
    }
    EXPECT_EQ(nimbrel::test::listNames(f.logs()).size(), static_cast<size_t>(kRunsPerSecond));
}

}  // namespace

namespace {

// The time of one entry (not what a link names) set to seconds ago.
void age(const std::string& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What runs ended by force left in the Logs folder goes at the next start, by the exact form of the
// temporary names and their age; everything else there stays, links and what they name included.
TEST(StaleTemporaryFiles, OnlyTheProgramsOwnOlderThanADayGo) {
    AppFixture f;
    f.primeFacts();
    nimbrel::test::TempDir elsewhere;
    std::filesystem::create_directories(f.logs());
    const int old = static_cast<int>(kStaleTemporarySeconds) + 3600;
    const std::vector<std::string> gone = {
        ".NB-20261224-093015.log.4242.0.1f3a.tmp", ".NB-20261224-093015_002.rtf.17.3.0.tmp",
        ".NB-ErrorLog-PC-20261224-093015.bmp.9.1.abc.tmp", ".NB-20261224-093015.map.txt.9.12.ffffffff.tmp"};
    const std::vector<std::string> kept = {
        ".NB-20261224-093015.log.4242.1.1f3a.tmp.keep",  // not of the form
        "NB-20261224-093015.log.4242.0.1f3a.tmp",        // no leading dot
        ".NB-20261224-093015.log.42x.0.1f3a.tmp",        // a process that is no number
        ".NB-20261224-093015.log.0.1f3a.tmp",            // a piece missing
        ".Other-1.log.4242.0.1f3a.tmp",                  // not one of the program's files
        ".nb-1.log.4242.0.1f3a.tmp",                     // nor is this: the code is exact
        "NB-20261224-093015.log",                        // an old log
        "notes.txt"};
    for (const auto& n : gone) nimbrel::test::writeFile(f.logs() + "/" + n, "partial");
    for (const auto& n : kept) nimbrel::test::writeFile(f.logs() + "/" + n, "kept");
    nimbrel::test::writeFile(f.logs() + "/.NB-fresh.log.1.2.3.tmp", "a run writing now");
    nimbrel::test::writeFile(elsewhere.file("passwd"), "root:x:0:0\n");
    age(elsewhere.file("passwd"), old);
    std::filesystem::create_symlink(elsewhere.file("passwd"), f.logs() + "/.NB-link.log.1.2.3.tmp");
    std::filesystem::create_directory(f.logs() + "/.NB-folder.log.1.2.3.tmp");
    for (const auto& n : nimbrel::test::listNames(f.logs()))
        if (n != ".NB-fresh.log.1.2.3.tmp") age(f.logs() + "/" + n, old);

    RemoveStaleTemporaryFiles(f.app);

    auto left = nimbrel::test::listNames(f.logs());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(),
                    {".NB-fresh.log.1.2.3.tmp", ".NB-link.log.1.2.3.tmp", ".NB-folder.log.1.2.3.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(nimbrel::test::readFile(elsewhere.file("passwd")), "root:x:0:0\n");
}

TEST(StaleTemporaryFiles, AMissingLogsFolderIsNoFailure) {
    AppFixture f;
    f.primeFacts();
    RemoveStaleTemporaryFiles(f.app);
    EXPECT_FALSE(nimbrel::test::exists(f.logs()));
}

}  // namespace
