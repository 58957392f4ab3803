// The settings writer against files that are not plain and writable, and against writers at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/process.h"

using namespace nimbrel::test;
using platform::LinuxProfile;

namespace {

constexpr int kSelf = -1;  // the user the test runs as

struct AccessCase {
    const char* name;
    mode_t mode;
    int fileOwner;  // kSelf or a user id
    int writer;     // who writes: kSelf or a user id
    bool written;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class LinuxProfileAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(LinuxProfileAccess, WritesOnlyAFileTheWriterMayWriteAndKeepsItsModeAndOwner) {
    const auto& c = GetParam();
    if ((c.fileOwner != kSelf || c.writer != kSelf) && geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another user";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the folder never stops the writer
    const std::string ini = dir.file("Nimbrel.ini");
    const std::string before = "[General]\r\nAutoSend=0\r\n";
    writeFile(ini, before);
    ASSERT_EQ(chmod(ini.c_str(), c.mode), 0);
    if (c.fileOwner != kSelf) {
        ASSERT_EQ(chown(ini.c_str(), c.fileOwner, c.fileOwner), 0);
    }
    struct stat old;
    ASSERT_EQ(stat(ini.c_str(), &old), 0);

    const int code =
        runInChild([&] { return LinuxProfile().write("General", "AutoClose", "0", ini) ? 0 : 1; }, c.writer);
    ASSERT_NE(code, 126) << "could not become the writer";
    EXPECT_EQ(code, c.written ? 0 : 1);
    EXPECT_EQ(readFile(ini), c.written ? before + "AutoClose=0\r\n" : before);
    struct stat now;
    ASSERT_EQ(stat(ini.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    if (!c.written || (geteuid() == 0 && c.writer == kSelf)) {
        // Root can give the new file the old owner; anyone else can do so only when nothing changed.
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
    }
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"Nimbrel.ini"});  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxProfileAccess,
    ::testing::Values(
        // Read-only binds root too, as the Windows read-only attribute binds an administrator.
        AccessCase{"ReadOnlyFileOfTheWriter", 0444, kSelf, kSelf, false},
        AccessCase{"ReadOnlyFileOfAnother", 0444, kSelf, kNobody, false},
        AccessCase{"FileOnlyItsOwnerMayWrite", 0644, kSelf, kNobody, false},
        AccessCase{"FileEveryoneMayWrite", 0666, kSelf, kNobody, true},
        AccessCase{"FileOfAnotherKeepsItsOwner", 0640, kNobody, kSelf, true},
        AccessCase{"PlainWritableFile", 0600, kSelf, kSelf, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(LinuxProfileWriters, WritersAtOnceLoseNoKey) {
    // Several copies of the program filling in a new settings file at the same moment.
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    constexpr int kWriters = 8, kKeys = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LinuxProfile profile;
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = profile.write(k % 2 ? "General" : "Options",
                                   "W" + std::to_string(w) + "K" + std::to_string(k), "1", ini) &&
                     ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    LinuxProfile profile;
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            missing += profile.read(k % 2 ? "General" : "Options",
                                    "W" + std::to_string(w) + "K" + std::to_string(k), ini) != "1";
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"Nimbrel.ini"});
}

class LinuxProfileSpecialFile : public ::testing::TestWithParam<const char*> {};

TEST_P(LinuxProfileSpecialFile, NonRegularFileReadsEmptyAndIsNotReplaced) {
    // Read and write must return at once: a FIFO with no writer would block a plain open for ever.
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    const std::string kind = GetParam();
    if (kind == "Fifo") {
        ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
    } else {
        ASSERT_EQ(mkdir(ini.c_str(), 0755), 0);
    }
    // In a child with an alarm, so that a blocking open fails the test instead of holding it.
    const int code = runInChild([&] {
        alarm(10);
        LinuxProfile profile;
        if (profile.read("General", "SplashScreen", ini) != "") return 1;
        if (profile.write("General", "SplashScreen", "1", ini)) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0) << "-1: blocked; 1: read something; 2: reported a write";
    struct stat st;
    ASSERT_EQ(lstat(ini.c_str(), &st), 0);
    EXPECT_EQ(kind == "Fifo" ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinuxProfileSpecialFile, ::testing::Values("Fifo", "Folder"),
                         [](const auto& info) { return std::string(info.param); });
