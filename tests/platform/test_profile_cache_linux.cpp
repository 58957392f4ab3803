// The settings read through the cache: the file is parsed once while it stays the same, and every
// change to it, by this program or by any other writer, shows at the next read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/linux/backends.h"
#include "platform/linux/profile_cache.h"
#include "support/fake_platform.h"

using namespace nimbrel::test;
using platform::CachedProfile;
using platform::LinuxProfile;

namespace {

// The real reader, counting how often it reads a file.
class CountingProfile : public LinuxProfile {
public:
    std::optional<Text> load(const std::string& path) override {
        ++reads;
        return LinuxProfile::load(path);
    }
    int reads = 0;
};

struct Fixture {
    TempDir dir;
    std::string ini = dir.file("Nimbrel.ini");
    CountingProfile real;
    CachedProfile cached{real};
};

TEST(CachedProfile, ReadsTheFileOnceWhileItStaysTheSame) {
    Fixture f;
    writeFile(f.ini, "[General]\r\nAutoSend=1\r\nAutoClose=0\r\n");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.cached.read("General", "AutoSend", f.ini), "1");
        EXPECT_EQ(f.cached.read("General", "AutoClose", f.ini), "0");
        EXPECT_EQ(f.cached.read("Mail", "Missing", f.ini), "");
    }
    EXPECT_EQ(f.real.reads, 1);  // one read of the file answers every key
}

TEST(CachedProfile, AWriteThroughItShowsAtOnce) {
    Fixture f;
    writeFile(f.ini, "[General]\r\nAutoSend=0\r\n");
    EXPECT_EQ(f.cached.read("General", "AutoSend", f.ini), "0");
    ASSERT_TRUE(f.cached.write("General", "AutoSend", "1", f.ini));
    EXPECT_EQ(f.cached.read("General", "AutoSend", f.ini), "1");
}

// Other writers: a program that replaces the file (a new inode), one that rewrites it in place with
// another length, one that only touches it, and the file's removal and return.
TEST(CachedProfile, ChangesByOtherWritersShowAtTheNextRead) {
    Fixture f;
    writeFile(f.ini, "[General]\r\nEmailTo=a@example.com\r\n");
    EXPECT_EQ(f.cached.read("General", "EmailTo", f.ini), "a@example.com");

    LinuxProfile other;  // writes through a temporary file and a rename
    ASSERT_TRUE(other.write("General", "EmailTo", "b@example.com", f.ini));
    EXPECT_EQ(f.cached.read("General", "EmailTo", f.ini), "b@example.com");

    {
        std::FILE* out = std::fopen(f.ini.c_str(), "r+b");  // same inode, longer
        ASSERT_NE(out, nullptr);
        std::fputs("[General]\r\nEmailTo=longer@example.com\r\n", out);
        std::fclose(out);
    }
    EXPECT_EQ(f.cached.read("General", "EmailTo", f.ini), "longer@example.com");

    ASSERT_EQ(unlink(f.ini.c_str()), 0);
    EXPECT_EQ(f.cached.read("General", "EmailTo", f.ini), "");
    writeFile(f.ini, "[General]\r\nEmailTo=c@example.com\r\n");
    EXPECT_EQ(f.cached.read("General", "EmailTo", f.ini), "c@example.com");
}

TEST(CachedProfile, AFileChangedInPlaceWithTheSameLengthIsReadAgainOnceItsTimeMoves) {
    // The modification time moves by a millisecond within one whole second, as a quick edit's does. The
    // status-change time cannot be set; a round where it reached another whole second proves nothing
    // about finer times and is run again.
    for (int round = 0; round < 5; ++round) {
        Fixture f;
        writeFile(f.ini, "[General]\r\nAutoSend=0\r\n");
        const timespec at{1'700'000'000, 100'000'000};
        timespec times[2] = {at, at};
        ASSERT_EQ(utimensat(AT_FDCWD, f.ini.c_str(), times, 0), 0);
        struct stat first;
        ASSERT_EQ(stat(f.ini.c_str(), &first), 0);
        EXPECT_EQ(f.cached.read("General", "AutoSend", f.ini), "0");
        {
            std::FILE* out = std::fopen(f.ini.c_str(), "r+b");
            ASSERT_NE(out, nullptr);
            std::fputs("[General]\r\nAutoSend=1\r\n", out);
            std::fclose(out);
        }
        times[1].tv_nsec += 1'000'000;
        ASSERT_EQ(utimensat(AT_FDCWD, f.ini.c_str(), times, 0), 0);
        struct stat last;
        ASSERT_EQ(stat(f.ini.c_str(), &last), 0);
        if (last.st_ctim.tv_sec != first.st_ctim.tv_sec) continue;
        EXPECT_EQ(f.cached.read("General", "AutoSend", f.ini), "1");
        return;
    }
    FAIL() << "every round crossed a whole second of the status-change time";
}

TEST(CachedProfile, SectionsAndKeysAreAskedAsTheReaderMatchesThem) {
    Fixture f;
    writeFile(f.ini, "[General]\r\nAutoSend=1\r\n");
    EXPECT_EQ(f.cached.read("general", "autosend", f.ini), "1");
    EXPECT_EQ(f.cached.read("GENERAL", "AUTOSEND", f.ini), "1");
    EXPECT_EQ(f.cached.read("Options", "AutoSend", f.ini), "");
}

}  // namespace
