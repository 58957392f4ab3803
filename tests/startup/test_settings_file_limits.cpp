// The settings file at its limits: a gigabyte of it (sparse), ten megabytes of comments, and a first
// start in a program folder where it cannot be written at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {

constexpr off_t kGigabyte = off_t{1} << 30;
// What a read of a settings file may take at most, whatever the file's size, with room for the test
// process itself (and for a sanitizer's own memory). Reading the whole gigabyte would take more than
// four times this.
constexpr long kMemoryBoundKb = 256 * 1024;

const std::string kSettings =
    "[General]\r\nSplashScreen=0\r\nDisableEmail=0\r\nEmailTo=Ops <ops@example.test>\r\nAutoSend=0\r\n"
    "AutoClose=0\r\n[Options]\r\nLogTimers=0\r\nDisableACCPAC=1\r\n";

// The settings, then nothing up to a gigabyte (a hole that takes no disk), then a last section.
void makeSparseGigabyte(const std::string& path, const std::string& tail) {
    writeFile(path, kSettings);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kGigabyte), 0);
    if (!tail.empty()) {
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kGigabyte), ssize_t(tail.size()));
    }
    ::close(fd);
}

long peakKb(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

TEST(HugeSettingsFile, ASparseGigabyteIsReadRightInBoundedMemory) {
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    makeSparseGigabyte(ini, "\n[Late]\nKey=after the hole\n");
    // In a child of its own, so that its peak memory is that of the reads alone.
    const int status = runInChild([&] {
        platform::LinuxProfile profile;
        int wrong = 0;
        wrong += profile.read("Options", "LogTimers", ini) != "0";
        wrong += profile.read("General", "EmailTo", ini) != "Ops <ops@example.test>";
        wrong += profile.read("Late", "Key", ini) != "after the hole";  // past the whole gigabyte
        wrong += profile.read("General", "Missing", ini) != "";
        wrong += profile.read("Nowhere", "Key", ini) != "";
        if (wrong) return 1;
        return peakKb(RUSAGE_SELF) < kMemoryBoundKb ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: a value read wrong; 2: more memory than " << kMemoryBoundKb << " kB";
}

TEST(HugeSettingsFile, IsNotRewrittenAndTheWriteSaysWhy) {
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    makeSparseGigabyte(ini, "");
    platform::LinuxProfile profile;
    EXPECT_FALSE(profile.write("General", "AutoSend", "1", ini));
    EXPECT_NE(profile.writeFailure().find("larger than 64 MB"), std::string::npos) << profile.writeFailure();
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kGigabyte);
    EXPECT_EQ(profile.read("General", "AutoSend", ini), "0");
}

TEST(HugeSettingsFile, TenMegabytesOfCommentsAreReadAndWritten) {
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    std::string comments;
    while (comments.size() < 10 * 1024 * 1024) comments += "; a comment line of no consequence at all\r\n";
    writeFile(ini, comments + kSettings);
    platform::LinuxProfile profile;
    EXPECT_EQ(profile.read("Options", "LogTimers", ini), "0");
    ASSERT_TRUE(profile.write("General", "AutoSend", "1", ini)) << profile.writeFailure();
    EXPECT_EQ(profile.read("General", "AutoSend", ini), "1");
    const std::string after = readFile(ini);
    EXPECT_EQ(after.substr(0, comments.size()), comments);
    EXPECT_EQ(after.size(), comments.size() + kSettings.size());
}

// nimbrel-report on the sparse gigabyte: the run takes the values from its start, leaves the file as it
// is, and its peak memory stays far below the file's size.
TEST(HugeSettingsFile, AReportRunOnASparseGigabyteUsesItsValues) {
    HttpServer server(vendorRoutes("<body>Current IP Address: 198.51.100.4</body>"));
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    makeSparseGigabyte(dir.file("Nimbrel.ini"), "");
    ProcessResult r;
    const int status = runInChild([&] {
        r = runProcess(
            exe, {},
            {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
        if (r.exitCode != 0) return 1;
        if (r.out.find("LogTimers\t\t\t: No\r\n") == std::string::npos) return 2;
        if (r.out.find("EmailTo\t\t\t: Ops <ops@example.test>\r\n") == std::string::npos) return 3;
        return peakKb(RUSAGE_CHILDREN) < kMemoryBoundKb ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "1: the run failed; 2, 3: a setting not taken; 4: more memory than "
                         << kMemoryBoundKb << " kB";
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("Nimbrel.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kGigabyte);
}

// A program folder on a full file system: a small tmpfs filled to its last byte, where the test may
// mount one (as root). Elsewhere a folder the program may not write, the program run as nobody.
class UnwritableProgramFolder {
public:
    explicit UnwritableProgramFolder(const std::string& path) : path_(path) {
        std::filesystem::create_directories(path_);
        const uintmax_t room =
            std::filesystem::file_size(std::string(NIMBREL_BINARY_DIR) + "/nimbrel-report");
        const std::string options = "size=" + std::to_string(room + (1 << 20));
        full_ = geteuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        exe_ = installProgram("nimbrel-report", path_);
        if (full_) {
            // Fill what is left, to the last byte.
            const int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const std::string block(64 * 1024, 'x');
            for (size_t size = block.size(); fd >= 0 && size > 0; size /= 2)
                while (::write(fd, block.data(), size) == ssize_t(size)) {
                }
            if (fd >= 0) ::close(fd);
        } else {
            ::chmod(path_.c_str(), 0555);
        }
    }
    ~UnwritableProgramFolder() {
        if (full_) ::umount2(path_.c_str(), MNT_DETACH);
        ::chmod(path_.c_str(), 0755);
    }
    const std::string& exe() const { return exe_; }
    int user() const { return full_ || geteuid() != 0 ? -1 : kNobody; }
    // The system's words for the failure the program meets.
    std::string reason() const { return full_ ? "No space left on device" : "Permission denied"; }

private:
    std::string path_, exe_;
    bool full_ = false;
};

TEST(FirstStart, ASettingsFileThatCannotBeWrittenIsNamedAndTheRunUsesTheDefaults) {
    HttpServer server(vendorRoutes("<body>Current IP Address: 198.51.100.4</body>"));
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);  // nobody reaches the program folder beneath it
    const std::string folder = dir.file("program");
    UnwritableProgramFolder program(folder);
    const auto r = runProcess(
        program.exe(), {},
        {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}},
        program.user());
    EXPECT_NE(r.err.find("nimbrel-report: Nimbrel: The settings file " + folder +
                         "/Nimbrel.ini could not be written (" + program.reason() +
                         "). This run uses the default settings.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Type mismatch"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("modStartup.Main"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("LogTimers\t\t\t: Yes\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EmailTo\t\t\t: Brindle Works <"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(folder + "/Nimbrel.ini"));
}

}  // namespace
