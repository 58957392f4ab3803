// The log before this run's, found in a Logs folder that has filled up over the years: by the names
// alone, the newest stamp first, whatever else the folder holds; and the words the count is shown in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/app.h"
#include "platform/linux/backends.h"
#include "sessionlog/changes_since.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// Counts every call that looks at entries one by one: finding the previous log makes none.
class CountingFileSystem : public platform::LinuxFileSystem {
public:
    size_t perEntry = 0, namePasses = 0;
    std::vector<platform::FileInfo> list(const std::string& folder) override {
        auto all = LinuxFileSystem::list(folder);
        perEntry += all.size();
        return all;
    }
    std::vector<platform::FoundEntry> find(const std::string& pattern) override {
        auto all = LinuxFileSystem::find(pattern);
        perEntry += all.size();
        return all;
    }
    std::optional<platform::FileInfo> fileInfo(const std::string& path) override {
        ++perEntry;
        return LinuxFileSystem::fileInfo(path);
    }
    std::optional<uint32_t> attributes(const std::string& path) override {
        ++perEntry;
        return LinuxFileSystem::attributes(path);
    }
    void forEachName(const std::string& folder,
                     const std::function<bool(std::string_view, bool)>& take) override {
        ++namePasses;
        LinuxFileSystem::forEachName(folder, take);
    }
};

struct CountingApp {
    TempDir dir;
    FakePlatform fake{dir.path()};
    CountingFileSystem fs;
    platform::Platform platform{fake.profile, fake.registry, fs,          fake.system, fake.processors,
                                fake.memory,  fake.clock,    fake.locale, fake.http,   fake.eventLog,
                                fake.office,  fake.accpac,   fake.mail};
    ScriptedUi ui;
    modErrorHandler::Reporter reporter;
    TestApp app{platform, ui, reporter};
    std::string logs = dir.file("Logs");
    CountingApp() {
        mkdir(logs.c_str(), 0755);
        app.facts.logsFolder = logs;
    }
    void touch(const std::string& name) { writeFile(logs + "/" + name, "x"); }
};

}  // namespace

TEST(PreviousSavedLog, ThousandsOfLogsCostOneNamePassAndNoCallPerEntry) {
    CountingApp f;
    for (int i = 0; i < 3000; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "NB-2024%04d-%06d", 101 + i / 100, i % 100);
        f.touch(std::string(stamp) + ".log");
        f.touch(std::string(stamp) + ".rtf");
    }
    f.app.run.logStamp = "20240130-000099";  // this run's own pair, the newest, is passed over
    f.touch("NB-20240130-000099.log");
    EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/NB-20240130-000098.log");
    EXPECT_EQ(f.fs.perEntry, 0u);
    EXPECT_EQ(f.fs.namePasses, 1u);
}

TEST(PreviousSavedLog, NamesOutsideTheStampPatternSortAsTextAndOthersAreNotLogs) {
    CountingApp f;
    f.touch("NB-20240105-134501.log");
    f.touch("NB-20240105-134501.LOG.bak");  // not a log
    f.touch("nb-20991231-000000.log");      // the code is compared exactly
    f.touch("NB-20991231-000000.rtf");      // the .rtf of a log is not the log
    f.touch("README.log");
    mkdir((f.logs + "/NB-20991231-235959.log").c_str(), 0755);  // a folder of a log's name
    EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/NB-20240105-134501.log");
    // A name without a stamp, and ".LOG" in capitals: the names compare as text without regard to case.
    f.touch("NB-notes.LOG");
    EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/NB-notes.LOG");
    EXPECT_EQ(f.fs.perEntry, 0u);
}

TEST(PreviousSavedLog, ASearchStartedWithTheRunGivesTheAnswerWhetherTheRunsOwnLogWasSeenOrNot) {
    for (const bool ownBeforeTheSearch : {false, true}) {
        CountingApp f;
        f.touch("NB-20240105-134501.log");
        f.touch("NB-20240106-080000.log");
        if (ownBeforeTheSearch) f.touch("NB-20240107-090000.log");
        StartLookingForPreviousLog(f.app);
        f.touch("NB-20240107-090000.log");  // the run saves its own
        f.app.run.logStamp = "20240107-090000";
        EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/NB-20240106-080000.log") << ownBeforeTheSearch;
        EXPECT_EQ(f.fs.namePasses, 1u);
        EXPECT_EQ(f.fs.perEntry, 0u);
        // The answer is taken once: the next asks the folder again.
        EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/NB-20240106-080000.log");
        EXPECT_EQ(f.fs.namePasses, 2u);
    }
}

// The runs of one second (the plain stamp, then _002, _003 ...): the previous log of each is the run
// that saved just before it, the one before the second's first run the second before.
TEST(PreviousSavedLog, RunsOfOneSecondFollowOneAnotherInTheOrderTheySaved) {
    CountingApp f;
    f.touch("NB-20240105-134500_002.log");
    f.touch("NB-20240105-134501.log");
    f.touch("NB-20240105-134501_002.log");
    f.touch("NB-20240105-134501_010.log");
    const std::pair<const char*, const char*> cases[] = {
        {"20240105-134501_011", "NB-20240105-134501_010.log"},
        {"20240105-134501_010", "NB-20240105-134501_002.log"},
        {"20240105-134501_002", "NB-20240105-134501.log"}};
    for (auto [own, previous] : cases) {
        f.app.run.logStamp = own;
        f.touch("NB-" + std::string(own) + ".log");
        EXPECT_EQ(PreviousSavedLog(f.app), f.logs + "/" + previous) << own;
        std::filesystem::remove(f.logs + "/NB-" + std::string(own) + ".log");
    }
}

TEST(PreviousSavedLog, AnEmptyOrMissingFolderHasNone) {
    CountingApp f;
    EXPECT_EQ(PreviousSavedLog(f.app), "");
    f.app.facts.logsFolder = f.logs + "/missing";
    EXPECT_THROW(PreviousSavedLog(f.app), platform::Failure);
    // Also when the folder was read on the side.
    StartLookingForPreviousLog(f.app);
    EXPECT_THROW(PreviousSavedLog(f.app), platform::Failure);
}

TEST(ChangesSinceText, CountsInWords) {
    const std::pair<size_t, const char*> cases[] = {{0, "No changes since the last log"},
                                                    {1, "1 change since the last log"},
                                                    {2, "2 changes since the last log"},
                                                    {1000, "1000 changes since the last log"}};
    for (auto [n, text] : cases) EXPECT_EQ(ChangesSinceText(n), text) << n;
}
