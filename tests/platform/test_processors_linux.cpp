#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/linux/backends.h"
#include "platform/linux/cpuinfo_parse.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

using platform::LinuxProcessors;
using platform::ProcessorInstance;

namespace {

const std::string kCpuinfo = std::string(NIMBREL_TEST_FIXTURES_DIR) + "/cpuinfo/";

std::string fixture(const std::string& name) { return nimbrel::test::readFile(kCpuinfo + name); }

void expectInstance(const ProcessorInstance& got, const ProcessorInstance& want, const std::string& where) {
    EXPECT_EQ(got.name, want.name) << where;
    EXPECT_EQ(got.family, want.family) << where;
    EXPECT_EQ(got.manufacturer, want.manufacturer) << where;
    EXPECT_EQ(got.description, want.description) << where;
    EXPECT_EQ(got.currentClockSpeed, want.currentClockSpeed) << where;
}

struct CaptureCase {
    const char* file;
    bool os64;
    std::vector<ProcessorInstance> expected;
};

class LinuxProcessorsCapture : public ::testing::TestWithParam<CaptureCase> {};

// Real captures: one instance per physical package, with the texts Windows gives for them.
TEST_P(LinuxProcessorsCapture, OneInstancePerPackage) {
    const auto& c = GetParam();
    const auto packages = platform::lx::parseCpuPackages(fixture(c.file), c.os64);
    ASSERT_EQ(packages.size(), c.expected.size()) << c.file;
    for (size_t i = 0; i < packages.size(); ++i)
        expectInstance(packages[i].info, c.expected[i], std::string(c.file) + " #" + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(
    Captures, LinuxProcessorsCapture,
    ::testing::Values(
        CaptureCase{"intel-pentium-g640.txt",
                    true,
                    {{"Intel(R) Pentium(R) CPU G640 @ 2.80GHz", "6", "GenuineIntel",
                      "Intel64 Family 6 Model 42 Stepping 7", "1901"}}},
        CaptureCase{"intel-pentium-g640.txt",
                    false,
                    {{"Intel(R) Pentium(R) CPU G640 @ 2.80GHz", "6", "GenuineIntel",
                      "x86 Family 6 Model 42 Stepping 7", "1901"}}},
        // Two sockets whose hyperthreads are listed after both sockets' cores.
        CaptureCase{"intel-xeon-e5-2690-two-sockets.txt",
                    true,
                    {{"Intel(R) Xeon(R) CPU E5-2690 0 @ 2.90GHz", "6", "GenuineIntel",
                      "Intel64 Family 6 Model 45 Stepping 7", "3274"},
                     {"Intel(R) Xeon(R) CPU E5-2690 0 @ 2.90GHz", "6", "GenuineIntel",
                      "Intel64 Family 6 Model 45 Stepping 7", "1591"}}},
        CaptureCase{"amd-ryzen7-2700x.txt",
                    true,
                    {{"AMD Ryzen 7 2700X Eight-Core Processor", "23", "AuthenticAMD",
                      "AMD64 Family 23 Model 8 Stepping 2", "2200"}}},
        CaptureCase{"amd-epyc-vm.txt",
                    true,
                    {{"AMD EPYC", "26", "AuthenticAMD", "AMD64 Family 26 Model 2 Stepping 1", "2596"}}},
        // ARM kernels give no clock in /proc/cpuinfo; instances() asks cpufreq for it.
        CaptureCase{"arm-raspberry-pi-4-aarch64.txt",
                    true,
                    {{"ARM Cortex-A72", "8", "ARM", "ARMv8 (64-bit) Family 8 Model D08 Revision 3", ""}}},
        CaptureCase{"arm-beaglebone-black-armv7.txt",
                    false,
                    {{"ARM Cortex-A8", "7", "ARM", "ARMv7 (32-bit) Family 7 Model C08 Revision 2", ""}}},
        // An ARMv7 core cannot run a 64-bit system, whatever the caller assumes.
        CaptureCase{"arm-beaglebone-black-armv7.txt",
                    true,
                    {{"ARM Cortex-A8", "7", "ARM", "ARMv7 (32-bit) Family 7 Model C08 Revision 2", ""}}}),
    nimbrel::test::CaseNames([](const CaptureCase& c) { return std::string(c.file); }));

TEST(LinuxProcessors, ArmIdentificationPrintedOnceAfterTheProcessors) {
    // The layout of older 32-bit ARM kernels.
    const char* text =
        "Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 790.52\n\n"
        "processor\t: 1\nBogoMIPS\t: 790.52\n\n"
        "Features\t: swp half thumb fastmult vfp edsp neon vfpv3 tls\nCPU implementer\t: 0x41\n"
        "CPU architecture: 7\nCPU variant\t: 0x2\nCPU part\t: 0xc09\nCPU revision\t: 10\n\n"
        "Hardware\t: Freescale i.MX 6Quad SABRE Smart Device Board\n";
    const auto list = platform::lx::parseCpuPackages(text, false);
    ASSERT_EQ(list.size(), 1u);
    expectInstance(list[0].info,
                   {"ARM Cortex-A9", "7", "ARM", "ARMv7 (32-bit) Family 7 Model C09 Revision 10", ""},
                   "old layout");
    EXPECT_TRUE(list[0].arm);
}

TEST(LinuxProcessors, UnknownArmPartIsNamedByItsCodes) {
    const auto list = platform::lx::parseCpuPackages(
        "processor\t: 0\nCPU implementer\t: 0x41\nCPU architecture: 8\nCPU part\t: 0xfff\nCPU revision\t: "
        "0\n",
        true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].info.name, "ARM CPU part 0xfff");
    EXPECT_EQ(list[0].info.description, "ARMv8 (64-bit) Family 8 Model FFF Revision 0");
}

TEST(LinuxProcessors, NothingToReadGivesNoInstances) {
    EXPECT_TRUE(LinuxProcessors::parse("").empty());
    EXPECT_TRUE(LinuxProcessors::parse("Hardware\t: BCM2835\n").empty());
}

TEST(LinuxProcessors, InstancesReadTheFile) {
    const auto list = LinuxProcessors(kCpuinfo + "intel-xeon-e5-2690-two-sockets.txt").instances();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].currentClockSpeed, "1591");
    try {
        LinuxProcessors(kCpuinfo + "missing.txt").instances();
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
        EXPECT_NE(f.description().find("missing.txt"), std::string::npos);
    }
}

TEST(LinuxProcessors, ThisMachine) {
    const auto list = LinuxProcessors().instances();
    ASSERT_FALSE(list.empty());
    for (const auto& p : list) EXPECT_FALSE(p.name.empty());
}

// The real /proc/cpuinfo may be read only as far as its first processor: what comes out must be what
// the whole file says (the clock aside, which moves between two reads).
TEST(LinuxProcessors, ThisMachineAsTheWholeFileSaysIt) {
    const auto fast = LinuxProcessors().instances();
    const auto whole = LinuxProcessors::parse(nimbrel::test::readFile("/proc/cpuinfo"));
    ASSERT_EQ(fast.size(), whole.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i].name, whole[i].name);
        EXPECT_EQ(fast[i].family, whole[i].family);
        EXPECT_EQ(fast[i].manufacturer, whole[i].manufacturer);
        EXPECT_EQ(fast[i].description, whole[i].description);
        EXPECT_EQ(fast[i].currentClockSpeed.empty(), whole[i].currentClockSpeed.empty());
    }
}

}  // namespace
