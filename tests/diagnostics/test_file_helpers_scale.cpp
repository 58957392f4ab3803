// The file helpers in a Logs folder that has filled up over the years.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/file_helpers.h"
#include "platform/linux/backends.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

// Counts the entries the searches hand back: the work a wildcard test does, which must not grow with
// the number of files in the folder.
class CountingFileSystem : public platform::LinuxFileSystem {
public:
    size_t entries = 0;
    std::vector<platform::FoundEntry> find(const std::string& pattern) override {
        auto all = LinuxFileSystem::find(pattern);
        entries += all.size();
        return all;
    }
    std::optional<platform::FoundEntry> findFirst(const std::string& pattern) override {
        auto first = LinuxFileSystem::findFirst(pattern);
        entries += first.has_value();
        return first;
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
};

}  // namespace

TEST(FileHelpersScale, WildcardTestsInAFullFolderLookAtOneEntry) {
    CountingApp f;
    const std::string logs = f.dir.file("Logs");
    ASSERT_TRUE(f.fs.makeSureDirectoryPathExists(logs + "/"));
    for (int i = 0; i < 2000; ++i)
        writeFile(logs + "/NB-20240105-" + std::to_string(100000 + i) + ".log", "x");

    EXPECT_TRUE(modErrorHandler::DirectoryExists(f.app, logs));
    EXPECT_TRUE(modErrorHandler::FileExists(f.app, logs + "/nb*.log"));
    EXPECT_TRUE(modErrorHandler::FileExists(f.app, logs + "/*.*"));
    EXPECT_FALSE(modErrorHandler::FileExists(f.app, logs + "/*.rtf"));
    EXPECT_EQ(f.fs.entries, 3u);  // one entry for each test that found something
}

TEST(LinuxFileSystemFirstMatch, GivesTheFirstEntryFindGivesOrNothing) {
    TempDir dir;
    platform::LinuxFileSystem fs;
    writeFile(dir.file("README"), "x");
    writeFile(dir.file("NB-1.log"), "x");
    for (const std::string pattern : {"*.*", "nb-?.LOG", "README", "*.log"}) {
        const auto all = fs.find(dir.file(pattern));
        const auto first = fs.findFirst(dir.file(pattern));
        ASSERT_FALSE(all.empty()) << pattern;
        ASSERT_TRUE(first.has_value()) << pattern;
        EXPECT_EQ(first->name, all.front().name) << pattern;
        EXPECT_EQ(first->attributes, all.front().attributes) << pattern;
    }
    EXPECT_FALSE(fs.findFirst(dir.file("*.rtf")).has_value());
    EXPECT_FALSE(fs.findFirst(dir.file("missing/*.*")).has_value());
    EXPECT_FALSE(fs.findFirst(dir.path() + "/").has_value());
}
