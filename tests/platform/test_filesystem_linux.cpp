#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>

#include "platform/linux/backends.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using platform::LinuxFileSystem;
namespace attr = platform::attr;

namespace {

std::map<std::string, uint32_t> byName(const std::vector<platform::FoundEntry>& found) {
    std::map<std::string, uint32_t> m;
    for (const auto& e : found) m[e.name] = e.attributes;
    return m;
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class LinuxWildcard : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LinuxWildcard, MatchesAsTheWindowsSearchDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(LinuxFileSystem::wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxWildcard,
    ::testing::Values(MatchCase{"nb*.log", "NB-20240105-134501.log", true},
                      MatchCase{"NB*.LOG", "nb-1.log", true}, MatchCase{"nb*.log", "nb-1.log.bak", false},
                      MatchCase{"nb*.log", ".", false}, MatchCase{"*.*", "README", true},  // no dot needed
                      MatchCase{"*.*", "a.b.c", true}, MatchCase{"*.*", ".", true},
                      MatchCase{"*.*", "..", true}, MatchCase{"*", "..", true}, MatchCase{"a.*", "a", true},
                      MatchCase{"a.*", "ab", false}, MatchCase{"*.txt", "notes.TXT", true},
                      MatchCase{"*.txt", "txt", false}, MatchCase{"a?c", "aXc", true},
                      MatchCase{"a?c", "ac", false}, MatchCase{"*a*b", "xxaYYb", true},
                      MatchCase{"*a*b", "xxaYYbz", false}, MatchCase{"Nimbrel.ini", "NIMBREL.INI", true},
                      MatchCase{"Nimbrel.ini", "Nimbrel.ini2", false}),
    nimbrel::test::CaseNames([](const MatchCase& c) {
        return std::string(c.pattern) + " " + c.name + (c.matches ? " matches" : " no match");
    }));

class LinuxFileSystemTest : public ::testing::Test {
protected:
    TempDir dir;
    LinuxFileSystem fs;
};

TEST_F(LinuxFileSystemTest, AttributesFollowTheWindowsBits) {
    nimbrel::test::writeFile(dir.file("plain.txt"), "x");
    nimbrel::test::writeFile(dir.file("locked.txt"), "x");
    chmod(dir.file("locked.txt").c_str(), 0444);
    nimbrel::test::writeFile(dir.file(".hidden"), "x");
    mkdir(dir.file("Logs").c_str(), 0755);
    mkdir(dir.file(".state").c_str(), 0755);

    EXPECT_EQ(fs.attributes(dir.file("plain.txt")), attr::kArchive);
    EXPECT_EQ(fs.attributes(dir.file("locked.txt")), attr::kArchive | attr::kReadOnly);
    EXPECT_EQ(fs.attributes(dir.file(".hidden")), attr::kArchive | attr::kHidden);
    EXPECT_EQ(fs.attributes(dir.file("Logs")), attr::kDirectory);
    EXPECT_EQ(fs.attributes(dir.file("Logs/")), attr::kDirectory);
    EXPECT_EQ(fs.attributes(dir.file(".state")), attr::kDirectory | attr::kHidden);
    EXPECT_EQ(fs.attributes(dir.file("missing")), std::nullopt);
    EXPECT_EQ(fs.attributes(""), std::nullopt);
}

TEST_F(LinuxFileSystemTest, FindMatchesTheLastComponentWithoutRegardToCase) {
    nimbrel::test::writeFile(dir.file("NB-20240105-134501.log"), "x");
    nimbrel::test::writeFile(dir.file("nb-20240106-090000.LOG"), "x");
    nimbrel::test::writeFile(dir.file("NB-20240105-134501.rtf"), "x");
    mkdir(dir.file("sub").c_str(), 0755);

    auto logs = byName(fs.find(dir.file("nb*.log")));
    EXPECT_EQ(logs, (std::map<std::string, uint32_t>{{"NB-20240105-134501.log", attr::kArchive},
                                                     {"nb-20240106-090000.LOG", attr::kArchive}}));

    auto all = byName(fs.find(dir.file("*.*")));
    EXPECT_EQ(all.size(), 6u);  // the three files, sub, "." and ".."
    EXPECT_EQ(all["."], attr::kDirectory);
    EXPECT_EQ(all[".."], attr::kDirectory);
    EXPECT_EQ(all["sub"], attr::kDirectory);

    auto one = byName(fs.find(dir.file("nb-20240105-134501.RTF")));
    EXPECT_EQ(one, (std::map<std::string, uint32_t>{{"NB-20240105-134501.rtf", attr::kArchive}}));
}

TEST_F(LinuxFileSystemTest, FindGivesNothingForMissingFoldersOrAnEmptyName) {
    EXPECT_TRUE(fs.find(dir.file("missing/*.*")).empty());
    EXPECT_TRUE(fs.find(dir.file("")).empty());  // the folder itself with a trailing slash
    EXPECT_TRUE(fs.find(dir.file("nothing*.log")).empty());
}

TEST_F(LinuxFileSystemTest, MakeSureDirectoryPathExistsCreatesUpToTheLastSlash) {
    EXPECT_TRUE(fs.makeSureDirectoryPathExists(dir.file("A/B/C/")));
    EXPECT_EQ(fs.attributes(dir.file("A/B/C")), attr::kDirectory);

    EXPECT_TRUE(fs.makeSureDirectoryPathExists(dir.file("X/Y/error.log")));
    EXPECT_EQ(fs.attributes(dir.file("X/Y")), attr::kDirectory);
    EXPECT_EQ(fs.attributes(dir.file("X/Y/error.log")), std::nullopt);

    EXPECT_TRUE(fs.makeSureDirectoryPathExists(dir.file("A/B/C/")));  // existing folders count
    EXPECT_TRUE(fs.makeSureDirectoryPathExists(dir.file("A//B/D/")));
    EXPECT_EQ(fs.attributes(dir.file("A/B/D")), attr::kDirectory);
}

TEST_F(LinuxFileSystemTest, MakeSureDirectoryPathExistsReportsFailureWithoutThrowing) {
    nimbrel::test::writeFile(dir.file("file"), "x");
    EXPECT_FALSE(fs.makeSureDirectoryPathExists(dir.file("file/sub/")));
    EXPECT_FALSE(fs.makeSureDirectoryPathExists(dir.file("file/")));
}

TEST_F(LinuxFileSystemTest, CreateFolderCreatesOneLevelAndNamesThePathWhenItFails) {
    fs.createFolder(dir.file("Logs"));
    EXPECT_EQ(fs.attributes(dir.file("Logs")), attr::kDirectory);
    try {
        fs.createFolder(dir.file("no/such"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
        EXPECT_NE(f.description().find(dir.file("no/such")), std::string::npos) << f.description();
    }
    // Another copy of the program may have made it first: a folder that is there counts as created,
    // a file of that name does not.
    EXPECT_NO_THROW(fs.createFolder(dir.file("Logs")));
    nimbrel::test::writeFile(dir.file("plain"), "x");
    try {
        fs.createFolder(dir.file("plain"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), EEXIST);
    }
}

TEST_F(LinuxFileSystemTest, AppendTextCreatesAndAppends) {
    fs.appendText(dir.file("error.log"), "one\r\n");
    fs.appendText(dir.file("error.log"), "two\r\n");
    EXPECT_EQ(fs.readFile(dir.file("error.log")), "one\r\ntwo\r\n");
    EXPECT_THROW(fs.appendText(dir.file("no/error.log"), "x"), platform::Failure);
}

TEST_F(LinuxFileSystemTest, WriteFileAtomicReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string log = dir.file("NB-20240105-134501.log");
    nimbrel::test::writeFile(log, "old content that is longer");
    chmod(log.c_str(), 0640);
    fs.writeFileAtomic(log, "new");
    EXPECT_EQ(fs.readFile(log), "new");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"NB-20240105-134501.log"});
}

TEST_F(LinuxFileSystemTest, WriteFileAtomicFailureThrowsAndLeavesNothingBehind) {
    mkdir(dir.file("target").c_str(), 0755);
    // Renaming over a folder fails after the temporary file was written.
    try {
        fs.writeFileAtomic(dir.file("target"), "bytes");
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_NE(f.number(), 0);
        EXPECT_NE(f.description().find(dir.file("target")), std::string::npos) << f.description();
    }
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"target"});
    try {
        fs.writeFileAtomic(dir.file("missing/x.log"), "bytes");
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
    }
}

TEST_F(LinuxFileSystemTest, ReadAndRemoveFailuresCarryErrno) {
    try {
        fs.readFile(dir.file("missing.txt"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
        EXPECT_NE(f.description().find("missing.txt"), std::string::npos);
    }
    nimbrel::test::writeFile(dir.file("gone.txt"), "x");
    fs.removeFile(dir.file("gone.txt"));
    EXPECT_EQ(fs.attributes(dir.file("gone.txt")), std::nullopt);
    try {
        fs.removeFile(dir.file("gone.txt"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
    }
}

TEST_F(LinuxFileSystemTest, ListGivesEntriesWithSizesAndTimesButNotTheDotEntries) {
    const time_t before = time(nullptr);
    nimbrel::test::writeFile(dir.file("NB-1.log"), "12345");
    mkdir(dir.file("sub").c_str(), 0755);
    const time_t after = time(nullptr);

    auto entries = fs.list(dir.path() + "/");
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "NB-1.log");
    EXPECT_EQ(entries[0].fullPath, dir.file("NB-1.log"));
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_GE(entries[0].createdUnixSeconds, before - 1);
    EXPECT_LE(entries[0].createdUnixSeconds, after + 1);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isDirectory);

    EXPECT_THROW(fs.list(dir.file("missing")), platform::Failure);
}

TEST_F(LinuxFileSystemTest, ForEachNameGivesEveryNameOnceWithoutTheDotEntries) {
    for (int i = 0; i < 3000; ++i) nimbrel::test::writeFile(dir.file("NB-" + std::to_string(i) + ".log"), "");
    mkdir(dir.file("sub").c_str(), 0755);
    std::map<std::string, bool> seen;
    size_t calls = 0;
    fs.forEachName(dir.path(), [&](std::string_view name, bool isDirectory) {
        ++calls;
        seen[std::string(name)] = isDirectory;
        return true;
    });
    EXPECT_EQ(calls, 3001u);
    ASSERT_EQ(seen.size(), 3001u);
    EXPECT_EQ(seen.count("."), 0u);
    EXPECT_EQ(seen.count(".."), 0u);
    EXPECT_FALSE(seen["NB-2999.log"]);
    EXPECT_TRUE(seen["sub"]);

    // It stops when asked to.
    calls = 0;
    fs.forEachName(dir.path(), [&](std::string_view, bool) { return ++calls < 10; });
    EXPECT_EQ(calls, 10u);
    EXPECT_THROW(fs.forEachName(dir.file("missing"), [](std::string_view, bool) { return true; }),
                 platform::Failure);
}

TEST_F(LinuxFileSystemTest, FileInfoGivesOneEntrysSizeAndTime) {
    const time_t before = time(nullptr);
    nimbrel::test::writeFile(dir.file("NB-1.log"), "12345");
    const auto info = fs.fileInfo(dir.file("NB-1.log"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, "NB-1.log");
    EXPECT_EQ(info->fullPath, dir.file("NB-1.log"));
    EXPECT_EQ(info->size, 5u);
    EXPECT_FALSE(info->isDirectory);
    EXPECT_GE(info->createdUnixSeconds, before - 1);
    EXPECT_TRUE(fs.fileInfo(dir.path())->isDirectory);
    EXPECT_FALSE(fs.fileInfo(dir.file("missing.log")).has_value());
}

TEST_F(LinuxFileSystemTest, OpenForReadingStreamsARegularFileAndRefusesAFifoWithoutWaiting) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>('a' + i % 26);
    nimbrel::test::writeFile(dir.file("a.txt"), bytes);
    auto in = fs.openForReading(dir.file("a.txt"));
    std::string back;
    char buffer[4096];
    while (const size_t n = in->read(buffer, sizeof buffer)) back.append(buffer, n);
    EXPECT_EQ(back, bytes);

    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_THROW(fs.openForReading(dir.file("fifo")), platform::Failure);
    EXPECT_THROW(fs.openForReading(dir.path()), platform::Failure);
    try {
        fs.openForReading(dir.file("missing.txt"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
    }
}

}  // namespace
