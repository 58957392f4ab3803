#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using platform::LinuxMemory;

namespace {

const std::string kMeminfo = std::string(NIMBREL_TEST_FIXTURES_DIR) + "/meminfo/";
constexpr uint64_t kKiB = 1024;

TEST(LinuxMemory, ParsesAKernelWithMemAvailable) {
    const auto s = LinuxMemory::parseMeminfo(nimbrel::test::readFile(kMeminfo + "debian12-vm.txt"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalPhysical, 24680640 * kKiB);
    EXPECT_EQ(s->availablePhysical, 24272660 * kKiB);
    EXPECT_EQ(s->memoryLoad, 2u);  // 1.65 % rounded
    EXPECT_EQ(s->totalPageFile, 12340320 * kKiB);
    EXPECT_EQ(s->availablePageFile, (12340320 - 106988) * kKiB);
    EXPECT_EQ(s->totalVirtual, 0u);  // the caller's
}

TEST(LinuxMemory, OlderKernelWithoutMemAvailableAndOvercommitted) {
    const auto s =
        LinuxMemory::parseMeminfo(nimbrel::test::readFile(kMeminfo + "beaglebone-no-memavailable.txt"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalPhysical, 509024 * kKiB);
    EXPECT_EQ(s->availablePhysical, (324208 + 19952 + 67340) * kKiB);  // free + buffers + cached
    EXPECT_EQ(s->memoryLoad, 19u);
    EXPECT_EQ(s->totalPageFile, 254512 * kKiB);
    EXPECT_EQ(s->availablePageFile, 0u);  // more committed than the limit
}

TEST(LinuxMemory, NoTotalNoSnapshot) {
    EXPECT_FALSE(LinuxMemory::parseMeminfo(""));
    EXPECT_FALSE(LinuxMemory::parseMeminfo("MemFree:  100 kB\n"));
}

class LinuxMemoryRoot : public ::testing::Test {
protected:
    TempDir root;
    void SetUp() override {
        platform::LinuxFileSystem().createFolder(root.file("self"));
        nimbrel::test::writeFile(root.file("meminfo"), nimbrel::test::readFile(kMeminfo + "debian12-vm.txt"));
        nimbrel::test::writeFile(root.file("self/status"),
                                 "Name:\tnimbrel\nVmPeak:\t   20480 kB\nVmSize:\t   10240 kB\n");
    }
};

TEST_F(LinuxMemoryRoot, VirtualFiguresAreTheAddressSpaceLessWhatTheProcessHolds) {
    const auto s = LinuxMemory(root.path()).snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalPhysical, 24680640 * kKiB);
#if defined(__x86_64__)
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    if (limit.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(s->totalVirtual, uint64_t{1} << 47);  // 128 TiB
    }
#endif
    EXPECT_EQ(s->availableVirtual, s->totalVirtual - 10240 * kKiB);
}

TEST_F(LinuxMemoryRoot, AnAddressSpaceLimitLowersTheTotal) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    const rlim_t limited = rlim_t{64} << 30;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limited)
        GTEST_SKIP() << "hard limit below 64 GiB";
    struct rlimit lowered = saved;
    lowered.rlim_cur = limited;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    const auto s = LinuxMemory(root.path()).snapshot();
    setrlimit(RLIMIT_AS, &saved);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalVirtual, uint64_t{64} << 30);
    EXPECT_EQ(s->availableVirtual, (uint64_t{64} << 30) - 10240 * kKiB);
}

TEST_F(LinuxMemoryRoot, UnreadableMeminfoGivesNothing) {
    EXPECT_FALSE(LinuxMemory(root.file("missing")).snapshot());
}

TEST(LinuxMemory, ThisMachine) {
    const auto s = LinuxMemory().snapshot();
    ASSERT_TRUE(s);
    EXPECT_GT(s->totalPhysical, 0u);
    EXPECT_LE(s->availablePhysical, s->totalPhysical);
    EXPECT_LE(s->memoryLoad, 100u);
    EXPECT_GT(s->availableVirtual, 0u);
    EXPECT_LT(s->availableVirtual, s->totalVirtual);
}

}  // namespace
