#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <string>

#include "platform/linux/backends.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using platform::LinuxRegistry;
using platform::RegistryValue;

namespace {

const std::string kFixtures = NIMBREL_TEST_FIXTURES_DIR;
const std::string kCurrentVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";

struct OsReleaseCase {
    const char* what;
    std::string text;
    std::string expected;
};

class LinuxRegistryOsRelease : public ::testing::TestWithParam<OsReleaseCase> {};

TEST_P(LinuxRegistryOsRelease, ProductName) {
    const auto& c = GetParam();
    EXPECT_EQ(LinuxRegistry::osProductName(c.text), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxRegistryOsRelease,
    ::testing::Values(
        OsReleaseCase{"Debian 12", nimbrel::test::readFile(kFixtures + "/os-release/debian-12"),
                      "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseCase{"Ubuntu 22.04", nimbrel::test::readFile(kFixtures + "/os-release/ubuntu-22.04"),
                      "Ubuntu 22.04.3 LTS"},
        OsReleaseCase{"Fedora 39", nimbrel::test::readFile(kFixtures + "/os-release/fedora-39"),
                      "Fedora Linux 39 (Workstation Edition)"},
        OsReleaseCase{"no PRETTY_NAME", "NAME=\"Example OS\"\nVERSION=\"7 (Seven)\"\n",
                      "Example OS 7 (Seven)"},
        OsReleaseCase{"empty PRETTY_NAME", "PRETTY_NAME=\"\"\nNAME=Tiny\n", "Tiny"},
        OsReleaseCase{"NAME alone", "NAME=Tiny\nID=tiny\n", "Tiny"},
        OsReleaseCase{"single quotes", "PRETTY_NAME='Arch Linux'\n", "Arch Linux"},
        OsReleaseCase{"escapes inside double quotes", "PRETTY_NAME=\"A \\\"B\\\" \\$1 \\\\ \\n\"\n",
                      "A \"B\" $1 \\ \\n"},
        OsReleaseCase{"escape outside quotes", "PRETTY_NAME=My\\ OS\n", "My OS"},
        OsReleaseCase{"comments and blanks", "# PRETTY_NAME=\"No\"\n\n  PRETTY_NAME=\"Yes\"  \r\n", "Yes"},
        OsReleaseCase{"nothing known", "ID=x\nVERSION=1\n", ""}),
    nimbrel::test::CaseNames([](const OsReleaseCase& c) { return std::string(c.what); }));

class LinuxRegistryRoot : public ::testing::Test {
protected:
    TempDir root;
    void put(const std::string& relative, const std::string& text) {
        platform::LinuxFileSystem().makeSureDirectoryPathExists(root.file(relative));
        nimbrel::test::writeFile(root.file(relative), text);
    }
};

TEST_F(LinuxRegistryRoot, ProductNameAndServicePackComeFromOsReleaseAndTheKernel) {
    put("etc/os-release", nimbrel::test::readFile(kFixtures + "/os-release/ubuntu-22.04"));
    put("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    LinuxRegistry registry(root.path());
    EXPECT_EQ(registry.read(kCurrentVersion + "ProductName"),
              RegistryValue(std::string("Ubuntu 22.04.3 LTS")));
    EXPECT_EQ(registry.read(kCurrentVersion + "CSDVersion"), RegistryValue(std::string("6.1.0-18-amd64")));
    EXPECT_EQ(
        registry.read("hkey_local_machine\\software\\microsoft\\windows nt\\currentversion\\productname"),
        RegistryValue(std::string("Ubuntu 22.04.3 LTS")));
}

TEST_F(LinuxRegistryRoot, OsReleaseUnderUsrLibWhenEtcHasNone) {
    put("usr/lib/os-release", "PRETTY_NAME=\"Fallback OS\"\n");
    EXPECT_EQ(LinuxRegistry(root.path() + "/").read(kCurrentVersion + "ProductName"),
              RegistryValue(std::string("Fallback OS")));
}

TEST_F(LinuxRegistryRoot, MissingFilesAndOtherValuesAreEmpty) {
    LinuxRegistry registry(root.path());
    for (const std::string& path :
         {kCurrentVersion + "ProductName", kCurrentVersion + "CSDVersion",
          kCurrentVersion + "RegisteredOwner", kCurrentVersion + "RegisteredOrganization", kCurrentVersion,
          std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harrow "
                      "Desk\\InstallLocation"),
          std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\InstalledInstances")})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(registry.read(path))) << path;
    EXPECT_FALSE(registry.keyExists(platform::RootKey::LocalMachine, "SOFTWARE\\Microsoft"));
    EXPECT_FALSE(registry.keyExists(platform::RootKey::CurrentUser, "Software"));
}

TEST(LinuxRegistry, ServicePackOfThisMachineIsItsKernelRelease) {
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(LinuxRegistry().read(kCurrentVersion + "CSDVersion"), RegistryValue(std::string(u.release)));
}

}  // namespace
