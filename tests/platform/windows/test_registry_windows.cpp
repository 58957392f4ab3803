// Registry reads against the values scripts/test-windows seeds in the prefix (both views).
#include <gtest/gtest.h>

#include "platform/windows/backends.h"

namespace {

using platform::RegistryValue;
const std::string kTestKey = "HKEY_LOCAL_MACHINE\\Software\\NimbrelTest\\";

TEST(WindowsRegistry, StringValueReadsAsTextFromTheThirtyTwoBitView) {
    // Seeded as "Nimbrel test" with /reg:32 and "Nimbrel test (64-bit view)" with /reg:64: a product's
    // key reads the same from both builds.
    platform::WindowsRegistry r;
    EXPECT_EQ(r.read(kTestKey + "Text"), RegistryValue(std::string("Nimbrel test")));
}

TEST(WindowsRegistry, DwordOneReadsAsTheNumberOne) {
    platform::WindowsRegistry r;
    EXPECT_EQ(r.read(kTestKey + "One"), RegistryValue(int64_t{1}));
}

TEST(WindowsRegistry, MultiStringReadsAsAList) {
    platform::WindowsRegistry r;
    EXPECT_EQ(r.read(kTestKey + "List"), RegistryValue(std::vector<std::string>{"alpha", "beta"}));
}

TEST(WindowsRegistry, MissingValueKeyOrRootReadsEmpty) {
    platform::WindowsRegistry r;
    EXPECT_EQ(r.read(kTestKey + "Missing"), RegistryValue());
    EXPECT_EQ(r.read("HKEY_LOCAL_MACHINE\\Software\\NimbrelNoSuchKey\\Text"), RegistryValue());
    EXPECT_EQ(r.read("HKEY_NOWHERE\\Software\\NimbrelTest\\Text"), RegistryValue());
}

TEST(WindowsRegistry, MachineFactsComeFromTheSixtyFourBitView) {
    // Seeded as "64-bit view" with /reg:64 and "32-bit view" with /reg:32: both builds see the first.
    platform::WindowsRegistry r;
    EXPECT_EQ(r.read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NimbrelView"),
              RegistryValue(std::string("64-bit view")));
}

TEST(WindowsRegistry, ProductNameOfTheSystemIsText) {
    platform::WindowsRegistry r;
    const auto v = r.read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProductName");
    ASSERT_TRUE(std::holds_alternative<std::string>(v));
    EXPECT_NE(std::get<std::string>(v).find("Windows"), std::string::npos);
}

TEST(WindowsRegistry, KeyExistsForSeededKeyOnly) {
    platform::WindowsRegistry r;
    EXPECT_TRUE(r.keyExists(platform::RootKey::LocalMachine, "Software\\NimbrelTest"));
    EXPECT_FALSE(r.keyExists(platform::RootKey::LocalMachine, "Software\\NimbrelNoSuchKey"));
    EXPECT_TRUE(r.keyExists(platform::RootKey::CurrentUser, "Software\\Wine"));
}

}  // namespace
