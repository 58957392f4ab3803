#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

#include "platform/failure.h"
#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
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

// A folder of thousands of long names is read in many requests: every match comes back once.
TEST_F(LinuxFileSystemTest, FindGoesThroughAFolderOfThousandsOfNames) {
    std::map<std::string, uint32_t> logs;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "NB-" + std::string(200, 'x') + std::to_string(i);
        nimbrel::test::writeFile(dir.file(name + ".log"), "x");
        if (i % 2) nimbrel::test::writeFile(dir.file(name + ".rtf"), "x");
        logs[name + ".log"] = attr::kArchive;
    }
    EXPECT_EQ(byName(fs.find(dir.file("nb*.log"))), logs);
    EXPECT_EQ(fs.find(dir.file("*.*")).size(), 3000u + 1500u + 2u);  // with "." and ".."
    ASSERT_TRUE(fs.findFirst(dir.file("*.rtf")).has_value());
    EXPECT_TRUE(fs.findFirst(dir.file("*.rtf"))->name.ends_with(".rtf"));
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
    fs.writeUsersFile(log, "new");
    EXPECT_EQ(fs.readFile(log), "new");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"NB-20240105-134501.log"});
}

TEST_F(LinuxFileSystemTest, AnOwnerOnlyFileIsReadableByItsOwnerAloneWhateverItReplaced) {
    const mode_t before = umask(0);  // a umask that would let every user read a new file
    const std::string fresh = dir.file("NB-1.map.txt"), replaced = dir.file("NB-2.map.txt");
    nimbrel::test::writeFile(replaced, "old");
    chmod(replaced.c_str(), 0666);
    fs.writeOwnFile(fresh, "computer-1\tORION\r\n", true);
    fs.writeOwnFile(replaced, "new", true);
    umask(before);
    for (const std::string& path : {fresh, replaced}) {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    }
    EXPECT_EQ(fs.readFile(replaced), "new");
    EXPECT_EQ(nimbrel::test::listNames(dir.path()),
              (std::vector<std::string>{"NB-1.map.txt", "NB-2.map.txt"}));
}

TEST_F(LinuxFileSystemTest, WriteFileAtomicFailureThrowsAndLeavesNothingBehind) {
    mkdir(dir.file("target").c_str(), 0755);
    // Renaming over a folder fails after the temporary file was written.
    try {
        fs.writeUsersFile(dir.file("target"), "bytes");
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_NE(f.number(), 0);
        EXPECT_NE(f.description().find(dir.file("target")), std::string::npos) << f.description();
    }
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"target"});
    try {
        fs.writeUsersFile(dir.file("missing/x.log"), "bytes");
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

// Names a user gives: both writers (the whole-file one and the partial file of a download) replace only
// a regular file of their own by a rename; anything else is written through or refused.
enum class Writer { Whole, Partial };

class LinuxWriteTarget : public ::testing::TestWithParam<Writer> {
protected:
    TempDir dir;
    LinuxFileSystem fs;

    void write(const std::string& path, const std::string& bytes) {
        if (GetParam() == Writer::Whole) {
            fs.writeUsersFile(path, bytes);
            return;
        }
        auto file = fs.createPartialFile(path);
        file->write(bytes.data(), bytes.size());
        file->commit();
    }
    // The failure of writing bytes to path; fails the test when there is none.
    platform::Failure failure(const std::string& path) {
        try {
            write(path, "bytes");
        } catch (const platform::Failure& f) {
            return f;
        }
        ADD_FAILURE() << "no failure for " << path;
        return platform::Failure(0, "");
    }
    // A character device made here (root only).
    bool makeDevice(const std::string& path, unsigned minor) {
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }
};

TEST_P(LinuxWriteTarget, ALinkToAFileStaysAndTheFileItNamesIsReplaced) {
    mkdir(dir.file("real").c_str(), 0755);
    nimbrel::test::writeFile(dir.file("real/report.json"), "old and longer");
    ASSERT_EQ(symlink("real/report.json", dir.file("link.json").c_str()), 0);
    write(dir.file("link.json"), "new");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(nimbrel::test::readFile(dir.file("real/report.json")), "new");
    EXPECT_EQ(nimbrel::test::listNames(dir.file("real")), std::vector<std::string>{"report.json"});
    // A link to a name not yet taken creates the file it names.
    ASSERT_EQ(symlink("real/new.json", dir.file("dangling.json").c_str()), 0);
    write(dir.file("dangling.json"), "made");
    EXPECT_EQ(nimbrel::test::readFile(dir.file("real/new.json")), "made");
    ASSERT_EQ(lstat(dir.file("dangling.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_P(LinuxWriteTarget, AFolderIsRefused) {
    mkdir(dir.file("folder").c_str(), 0755);
    const auto f = failure(dir.file("folder"));
    EXPECT_EQ(f.number(), EISDIR);
    EXPECT_NE(f.description().find(dir.file("folder")), std::string::npos) << f.description();
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(nimbrel::test::listNames(dir.file("folder")).empty());
}

TEST_P(LinuxWriteTarget, AFifoWithAReaderIsWrittenThroughAndStays) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    write(fifo, "{\"format\": 1}");
    char got[64] = {};
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "{\"format\": 1}");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"pipe"});
}

TEST_P(LinuxWriteTarget, AFifoWithoutAReaderFailsAtOnceInsteadOfWaiting) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto f = failure(fifo);
    EXPECT_EQ(f.number(), ENXIO);
    EXPECT_NE(f.description().find("no program reads from it"), std::string::npos) << f.description();
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_P(LinuxWriteTarget, ALinkToADescriptorOfThisProcessWritesToThatDescriptor) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // As /dev/stdout is: a link to /proc/self/fd/N, here through /dev/fd too.
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(p[1])).c_str(), dir.file("out").c_str()), 0);
    write(dir.file("out"), "first ");
    write("/dev/fd/" + std::to_string(p[1]), "second");
    EXPECT_GE(fcntl(p[1], F_GETFD), 0) << "the descriptor was closed";
    ::close(p[1]);
    const auto text = platform::lx::readOpenFile(p[0]);
    ::close(p[0]);
    EXPECT_EQ(text.value_or("?"), "first second");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"out"});
}

TEST_P(LinuxWriteTarget, ADeviceIsWrittenThroughAndStays) {
    if (!makeDevice(dir.file("null"), 3) || !makeDevice(dir.file("full"), 7))
        GTEST_SKIP() << "making a device node needs root (mknod: " << std::strerror(errno) << ")";
    write(dir.file("null"), "discarded");
    // A device that refuses the bytes says so, and stays what it was.
    EXPECT_EQ(failure(dir.file("full")).number(), ENOSPC);
    for (const char* name : {"null", "full"}) {
        struct stat st;
        ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
    }
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), (std::vector<std::string>{"full", "null"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, LinuxWriteTarget, ::testing::Values(Writer::Whole, Writer::Partial),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param == Writer::Whole ? "WholeFile" : "PartialFile");
                         });

// The order of the system calls that put a file under its name: its bytes on disk, then the rename,
// then the folder that holds the new name.
std::vector<std::string>* g_calls = nullptr;

class LinuxCommitOrder : public ::testing::TestWithParam<Writer> {
protected:
    TempDir dir;
    LinuxFileSystem fs;
    std::vector<std::string> calls;
    platform::lx::CommitCalls saved = platform::lx::commitCalls();

    void SetUp() override {
        g_calls = &calls;
        platform::lx::commitCalls() = {[](int fd) {
                                           struct stat st;
                                           const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
                                           g_calls->push_back(folder ? "fsync(folder)" : "fsync(file)");
                                           return ::fsync(fd);
                                       },
                                       [](const char* from, const char* to) {
                                           g_calls->push_back("rename");
                                           return ::rename(from, to);
                                       }};
    }
    void TearDown() override {
        platform::lx::commitCalls() = saved;
        g_calls = nullptr;
    }
};

TEST_P(LinuxCommitOrder, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    const std::string path = dir.file("NB-20240105-134501.log");
    nimbrel::test::writeFile(path, "old");
    if (GetParam() == Writer::Whole) {
        fs.writeUsersFile(path, "new");
    } else {
        auto file = fs.createPartialFile(path);
        file->write("new", 3);
        EXPECT_TRUE(calls.empty());
        file->commit();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync(file)", "rename", "fsync(folder)"}));
    EXPECT_EQ(nimbrel::test::readFile(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Writers, LinuxCommitOrder, ::testing::Values(Writer::Whole, Writer::Partial),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param == Writer::Whole ? "WholeFile" : "PartialFile");
                         });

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

// A folder's stamp: its identity stays, its times move with every entry made, removed or renamed in
// it (and with nothing read), and they settle once the clock has moved past them.
TEST_F(LinuxFileSystemTest, AFolderStampMovesWithEveryChangeOfItsEntriesAndSettles) {
    const std::string folder = dir.file("Logs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    auto settledStamp = [&] {
        std::optional<platform::FolderStamp> s = fs.folderStamp(folder);
        for (int tries = 0; s && !s->settled && tries < 2000; ++tries) {
            ::usleep(1000);
            s = fs.folderStamp(folder);
        }
        return s;
    };
    using Change = std::function<void()>;
    const std::pair<const char*, Change> changes[] = {
        {"made", [&] { nimbrel::test::writeFile(folder + "/NB-1.log", "x"); }},
        {"renamed",
         [&] { ASSERT_EQ(::rename((folder + "/NB-1.log").c_str(), (folder + "/NB-2.log").c_str()), 0); }},
        {"removed", [&] { ASSERT_EQ(::unlink((folder + "/NB-2.log").c_str()), 0); }},
        {"a folder made", [&] { ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0); }},
    };
    for (const auto& [what, change] : changes) {
        const auto before = settledStamp();
        ASSERT_TRUE(before && before->settled) << what;
        (void)fs.list(folder);
        const auto read = fs.folderStamp(folder);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->sameFolderState(*before)) << what;
        change();
        const auto after = fs.folderStamp(folder);
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->sameFolderState(*before)) << what;
        EXPECT_EQ(after->volume, before->volume);
        EXPECT_EQ(after->id, before->id);
    }
    // Another folder put in its place is another folder, whatever its times.
    const auto old = settledStamp();
    ASSERT_EQ(::rename(folder.c_str(), dir.file("Old").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const auto replaced = fs.folderStamp(folder);
    ASSERT_TRUE(old && replaced);
    EXPECT_NE(replaced->id, old->id);
    EXPECT_FALSE(fs.folderStamp(dir.file("missing")));
}

// One holder at a time, across every open of the folder; the next gets it once the first lets go.
TEST_F(LinuxFileSystemTest, AFolderLockHasOneHolderAtATime) {
    auto first = fs.lockFolder(dir.path());
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs.lockFolder(dir.path()));  // after about a second of waiting
    first.reset();
    EXPECT_TRUE(fs.lockFolder(dir.path()));
    EXPECT_FALSE(fs.lockFolder(dir.file("missing")));
}
