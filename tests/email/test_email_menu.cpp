#include <gtest/gtest.h>

#include "email/email.h"
#include "sessionlog/sections.h"
#include "startup/startup.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

namespace {
struct Mailer : AppFixture {
    explicit Mailer(const std::string& settings = "") {
        if (!settings.empty()) writeFile(ini(), settings);
        fake.office.versions["Outlook.Application"] = "16.0.5278.1000";
        modStartup::Main(app);
        ProbeOfficeVersions(app);
        ui.statuses.clear();
    }
};
}  // namespace

TEST(EmailMenu, GreetingByHour) {
    const std::pair<int, const char*> cases[] = {{0, "Good morning"},    {11, "Good morning"},
                                                 {12, "Good afternoon"}, {17, "Good afternoon"},
                                                 {18, "Good evening"},   {23, "Good evening"}};
    for (auto [hour, text] : cases) EXPECT_EQ(modOutlook::Greeting(hour), text) << hour;
}

TEST(EmailMenu, AsksBeforeSendingAndNoSendsNothing) {
    Mailer m;
    m.ui.answers = {answer::kNo};
    modOutlook::EmailMenu(m.app);
    ASSERT_EQ(m.ui.boxes.size(), 1u);
    EXPECT_EQ(m.ui.boxes[0].title, "Warning");
    EXPECT_EQ(m.ui.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(m.ui.boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(
        m.ui.boxes[0].text,
        "WARNING: Your Nimbrel log will be emailed to Brindle Works <support@brindleworks.example>.\r\n\r\n"
        "Do you wish to continue?");
    EXPECT_TRUE(m.ui.statuses.empty());  // No leaves the status bar as it was
}

TEST(EmailMenu, DisabledEmailSaysSo) {
    Mailer m("[General]\r\nDisableEmail=1\r\nAutoSend=1\r\n");
    modOutlook::EmailMenu(m.app);
    ASSERT_EQ(m.ui.boxes.size(), 1u);
    EXPECT_EQ(m.ui.boxes[0].text, "Email disabled!");
    EXPECT_EQ(m.ui.boxes[0].buttons, Buttons::OK);
}

TEST(EmailMenu, NothingAtAllWithoutOutlook) {
    Mailer m;
    m.fake.office.versions.clear();
    ProbeOfficeVersions(m.app);
    EXPECT_EQ(m.app.office.outlook, "Not installed");
    modOutlook::EmailMenu(m.app);
    EXPECT_TRUE(m.ui.boxes.empty());
}

TEST(EmailMenu, AutoSendRunsOnlyForOne) {
    for (const char* value : {"1", "yes", "true", ""}) {
        Mailer m(std::string("[General]\r\nAutoSend=") + value + "\r\n");
        m.fake.clock.step = 0;
        m.controller.Form_Activate();
        const bool sent =
            std::count(m.ui.statuses.begin(), m.ui.statuses.end(), "Intialising Outlook ...") == 1;
        EXPECT_EQ(sent, std::string(value) == "1") << value;
        EXPECT_TRUE(m.ui.boxes.empty()) << value;  // AutoSend asks nothing
    }
}
