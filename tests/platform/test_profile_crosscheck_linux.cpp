// The settings-file cases shared with the Windows backend's tests, against our own reader and writer.
#include <gtest/gtest.h>

#include "platform/linux/backends.h"
#include "platform/profile_cases.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

namespace {

using nimbrel::test::ProfileReadCase;
using nimbrel::test::ProfileWriteCase;

class ProfileCrossCheckRead : public ::testing::TestWithParam<ProfileReadCase> {};

TEST_P(ProfileCrossCheckRead, ReadsAsTheWindowsProfileFunctionsDo) {
    const auto& c = GetParam();
    nimbrel::test::TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    nimbrel::test::writeFile(ini, c.file);
    platform::LinuxProfile profile;
    EXPECT_EQ(profile.read(c.section, c.key, ini), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileCrossCheckRead, ::testing::ValuesIn(nimbrel::test::profileReadCases()),
                         nimbrel::test::CaseNames([](const ProfileReadCase& c) {
                             return std::string(c.what);
                         }));

class ProfileCrossCheckWrite : public ::testing::TestWithParam<ProfileWriteCase> {};

TEST_P(ProfileCrossCheckWrite, WritesAsTheWindowsProfileFunctionsDo) {
    const auto& c = GetParam();
    nimbrel::test::TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    if (!c.before.empty()) nimbrel::test::writeFile(ini, c.before);
    platform::LinuxProfile profile;
    ASSERT_TRUE(profile.write(c.section, c.key, c.value, ini)) << c.what;
    EXPECT_EQ(nimbrel::test::withoutBlankLines(nimbrel::test::readFile(ini)),
              nimbrel::test::withoutBlankLines(c.after))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileCrossCheckWrite,
                         ::testing::ValuesIn(nimbrel::test::profileWriteCases()),
                         nimbrel::test::CaseNames([](const ProfileWriteCase& c) {
                             return std::string(c.what);
                         }));

}  // namespace
