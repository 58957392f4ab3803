// The settings declared once: the seven the program writes, and the optional ones it only reads.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/settings.h"
#include "platform/mail.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::readFile;
using nimbrel::test::writeFile;

TEST(Settings, StartUpWritesTheSevenAndNoneOfTheOptionalOnes) {
    AppFixture f;
    f.primeFacts();
    modINI::LoadSettings(f.app);
    const std::string text = readFile(f.ini());
    for (const auto& s : SettingsTable())
        EXPECT_NE(text.find(std::string(s.key) + "="), std::string::npos) << s.key;
    for (const auto& s : OptionalSettingsTable())
        EXPECT_EQ(text.find(std::string(s.key) + "="), std::string::npos) << s.key;
    EXPECT_EQ(text.find("[Mail]"), std::string::npos);
}

TEST(Settings, EachOptionalSettingIsDeclaredOnceWithItsMeaning) {
    std::set<std::string> keys;
    for (size_t i = 0; i < OptionalSettingsTable().size(); ++i) {
        const OptionalSettingInfo& s = OptionalSettingsTable()[i];
        EXPECT_EQ(static_cast<size_t>(s.id), i);  // Describe() finds it by its place
        EXPECT_STREQ(s.section, "Mail");
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        EXPECT_NE(std::string(s.meaning), "") << s.key;
        EXPECT_NE(std::string(s.whenAbsent), "") << s.key;
        for (const auto& seven : SettingsTable()) EXPECT_STRNE(seven.key, s.key);
    }
    // The server that counts while none is set is the one the mail backend is given.
    EXPECT_EQ(std::string(Describe(OptionalSetting::SmtpUrl).whenAbsent), platform::MailServer{}.url);
}

TEST(Settings, AnOptionalSettingIsReadFromItsSection) {
    AppFixture f;
    f.primeFacts();
    writeFile(f.ini(),
              "[General]\r\nFrom=wrong@example.test\r\n[Mail]\r\nSmtpUrl=smtps://mail.example.test:465\r\n"
              "RequireTLS=1\r\nFrom=desk@example.test\r\nRedact=1\r\n");
    EXPECT_EQ(modINI::Read(f.app, OptionalSetting::SmtpUrl), "smtps://mail.example.test:465");
    EXPECT_EQ(modINI::Read(f.app, OptionalSetting::RequireTLS), "1");
    EXPECT_EQ(modINI::Read(f.app, OptionalSetting::From), "desk@example.test");
    EXPECT_EQ(modINI::Read(f.app, OptionalSetting::Redact), "1");
}
