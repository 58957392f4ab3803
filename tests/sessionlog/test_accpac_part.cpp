#include <gtest/gtest.h>

#include "core/registry_readers.h"
#include "core/settings.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

namespace {
struct Signed : AppFixture {
    explicit Signed(bool signedOn = true) {
        fake.clock.step = 0;
        fake.accpac.values.installed = true;
        fake.accpac.values.signOn = signedOn ? 1 : 0;
        modStartup::Main(app);
    }
    std::string between(const std::string& from, const std::string& to) const {
        const std::string& t = app.run.log.plainText();
        const auto a = t.find(from);
        const auto b = t.find(to, a);
        return a == std::string::npos || b == std::string::npos ? "<missing>" : t.substr(a, b - a);
    }
};
}  // namespace

TEST(AccpacPart, DetailsRowsOfASignedOnSession) {
    Signed s;
    s.controller.Form_Activate();
    EXPECT_EQ(s.between("\r\n== ACCPAC Details ==", "\r\n== ACCPAC Modules"),
              "\r\n== ACCPAC Details ==\r\n"
              "Company Name\t\t: Sample Company Limited\r\n"
              "Company ID\t\t\t: SAMLTD\r\n"
              "User\t\t\t\t: ADMIN\r\n"
              "Session Date\t\t\t: 24/12/2026\r\n"
              "Version\t\t\t: 6.5A\r\n"
              "Product Series\t\t: Corporate Series\r\n"
              "Database Series\t\t: Microsoft SQL\r\n"
              "Programs Path\t\t: C:\\Sage300\\\r\n"
              "Shared Data Path\t\t: C:\\Sage300\\Data\\\r\n"
              "Remote Connection\t\t: No\r\n");
    EXPECT_EQ(s.ui.titleText, "SAMLTD - Nimbrel - " + App::fullVersion());
    // The programs folder named is not on this machine: the licences step reports that, and nothing else
    // is asked.
    ASSERT_EQ(s.ui.boxes.size(), 1u);
    EXPECT_NE(s.ui.boxes[0].text.find("Module/Function: Nimbrel.modCustom.GetLicenses\r\n"),
              std::string::npos)
        << s.ui.boxes[0].text;
}

TEST(AccpacPart, RemoteSessionAndSeriesWithoutNames) {
    Signed s;
    s.fake.accpac.values.remote = true;
    s.fake.accpac.values.productSeries = 3;
    s.fake.accpac.values.databaseSeries = 1;
    s.controller.Form_Activate();
    const std::string part = s.between("Product Series", "\r\n== Database");
    EXPECT_EQ(part.substr(0, 39), "Product Series\t\t: \r\nDatabase Series\t\t: ");
    EXPECT_NE(part.find("Remote Connection\t\t: Yes\r\nServer Name\t\t\t: SQLSRV01\r\n"), std::string::npos);
}

TEST(AccpacPart, ClosedSessionWritesNoDetailsBanner) {
    Signed s;
    s.fake.accpac.values.open = false;
    s.controller.Form_Activate();
    EXPECT_EQ(s.app.run.log.plainText().find("ACCPAC Details"), std::string::npos);
    EXPECT_EQ(s.app.run.log.plainText().find("*** ACCPAC"), std::string::npos);
}

TEST(AccpacPart, CompanyPrefixIsNotAddedTwice) {
    Signed s;
    s.controller.Form_Activate();
    s.controller.mnuRefresh_Click();
    s.controller.mnuRefresh_Click();
    EXPECT_EQ(s.ui.titleText, "SAMLTD - Nimbrel - " + App::fullVersion());
    // Once for the collection and once for the section, in each of the three runs.
    EXPECT_EQ(std::count(s.ui.statuses.begin(), s.ui.statuses.end(), "Getting ACCPAC Modules ..."), 6);
}

TEST(AccpacPart, FailedSignOnWritesTheWarningAndNeverReusesAnEarlierSuccess) {
    Signed s;
    s.controller.Form_Activate();
    s.fake.accpac.values.signOn = 0;
    s.controller.mnuRefresh_Click();
    EXPECT_NE(s.app.run.log.plainText().find("\r\n*** ACCPAC is not installed or there was no active company "
                                             "***\r\n\r\n== Database Details =="),
              std::string::npos);
    EXPECT_EQ(s.app.run.log.plainText().find("ACCPAC Details"), std::string::npos);
}

TEST(AccpacPart, AbsentAccpacIsReportedWhenReadingTheCompany) {
    AppFixture f;
    f.fake.clock.step = 0;
    f.fake.accpac.values.installed = false;
    modStartup::Main(f.app);
    f.ui.answers = {answer::kIgnore};
    f.controller.Form_Activate();
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Module/Function: Nimbrel.frmMain.Processing\r\n"), std::string::npos);
    EXPECT_NE(f.ui.boxes[0].text.find("Error Number: 429\r\n"), std::string::npos);
    EXPECT_NE(
        f.app.run.log.plainText().find("*** ACCPAC is not installed or there was no active company ***"),
        std::string::npos);
    EXPECT_EQ(f.ui.titleText, "Nimbrel - " + App::fullVersion());
    EXPECT_TRUE(f.app.run.logSaved);
}
