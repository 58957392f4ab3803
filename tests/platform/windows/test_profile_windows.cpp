// The settings-file cases shared with our own Linux reader and writer, against the system's profile
// functions; and what the Windows backend adds to them.
#include <gtest/gtest.h>

#include "platform/profile_cases.h"
#include "platform/windows/backends.h"
#include "support/case_names.h"
#include "win_test_support.h"

namespace {

using nimbrel::test::ProfileReadCase;
using nimbrel::test::ProfileWriteCase;

class ProfileCrossCheckRead : public ::testing::TestWithParam<ProfileReadCase> {};

TEST_P(ProfileCrossCheckRead, ReadsAsTheWindowsProfileFunctionsDo) {
    const auto& c = GetParam();
    nimbrel::wintest::TempFolder dir;
    const std::string ini = dir.file("Nimbrel.ini");
    platform::WindowsFileSystem fs;
    fs.writeUsersFile(ini, c.file);
    platform::WindowsProfile profile;
    EXPECT_EQ(profile.read(c.section, c.key, ini), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileCrossCheckRead, ::testing::ValuesIn(nimbrel::test::profileReadCases()),
                         nimbrel::test::CaseNames([](const ProfileReadCase& c) {
                             return std::string(c.what);
                         }));

class ProfileCrossCheckWrite : public ::testing::TestWithParam<ProfileWriteCase> {};

TEST_P(ProfileCrossCheckWrite, WritesAsTheWindowsProfileFunctionsDo) {
    const auto& c = GetParam();
    nimbrel::wintest::TempFolder dir;
    const std::string ini = dir.file("Nimbrel.ini");
    platform::WindowsFileSystem fs;
    if (!c.before.empty()) fs.writeUsersFile(ini, c.before);
    platform::WindowsProfile profile;
    ASSERT_TRUE(profile.write(c.section, c.key, c.value, ini)) << c.what;
    EXPECT_EQ(nimbrel::test::withoutBlankLines(fs.readFile(ini)), nimbrel::test::withoutBlankLines(c.after))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileCrossCheckWrite,
                         ::testing::ValuesIn(nimbrel::test::profileWriteCases()),
                         nimbrel::test::CaseNames([](const ProfileWriteCase& c) {
                             return std::string(c.what);
                         }));

TEST(WindowsProfile, LineBreaksAndEmptyNamesAreRefused) {
    // A value could otherwise add keys or sections of its own; an empty key would delete the section.
    nimbrel::wintest::TempFolder dir;
    const std::string ini = dir.file("Nimbrel.ini");
    platform::WindowsFileSystem fs;
    fs.writeUsersFile(ini, "[General]\r\nEmailTo=a@b\r\n");
    platform::WindowsProfile profile;
    EXPECT_FALSE(profile.write("General", "EmailTo", "x\r\n[Options]\r\nDisableACCPAC=1", ini));
    EXPECT_FALSE(profile.write("General\n", "EmailTo", "x", ini));
    EXPECT_FALSE(profile.write("General", "", "x", ini));
    EXPECT_EQ(fs.readFile(ini), "[General]\r\nEmailTo=a@b\r\n");
}

TEST(WindowsProfile, FileInAFolderWithANonAsciiName) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    const std::string folder = base.path() +
                               "\\Pr\xC3\xBC"
                               "fung";
    fs.createFolder(folder);
    platform::WindowsProfile profile;
    ASSERT_TRUE(profile.write("General", "AutoSend", "1", folder + "\\Nimbrel.ini"));
    EXPECT_EQ(profile.read("general", "autosend", folder + "\\Nimbrel.ini"), "1");
    EXPECT_EQ(profile.read("General", "AutoSend", base.file("missing.ini")), "");
}

TEST(WindowsProfile, AWriteThatFailsSaysWhy) {
    // Start-up names the reason when it cannot write the defaults.
    nimbrel::wintest::TempFolder dir;
    platform::WindowsProfile profile;
    EXPECT_FALSE(profile.write("General", "AutoSend", "1", dir.file("missing\\Nimbrel.ini")));
    EXPECT_FALSE(profile.writeFailure().empty());
    ASSERT_TRUE(profile.write("General", "AutoSend", "1", dir.file("Nimbrel.ini")));
    EXPECT_EQ(profile.writeFailure(), "");
}

}  // namespace
