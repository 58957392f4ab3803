// Whole runs over the real Linux ACCPAC substitute with the sample workstation of tests/fixtures/accpac.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "startup/startup.h"
#include "support/substitute_fixture.h"

using namespace nimbrel;
using nimbrel::test::SubstituteFixture;
using nimbrel::test::writeFile;

namespace {

struct SampleRun : SubstituteFixture {
    SampleRun() {
        copySample();
        modStartup::Main(app);
    }
    std::string ini() const { return dir.file("Nimbrel.ini"); }
    std::string part() const { return between("\r\n== ACCPAC Details ==", "\r\n== Database Details =="); }
    std::string profileText() const { return test::readFile(dir.file("accpac-session.ini")); }
    void replaceInProfile(const std::string& from, const std::string& to) {
        std::string t = profileText();
        const auto at = t.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        writeFile(dir.file("accpac-session.ini"), t);
    }
};

// The licence rows come in the folder's order: this gives them sorted, for comparing.
std::string sortedRows(const std::string& rows) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < rows.size();) {
        const size_t end = rows.find("\r\n", at);
        const std::string line = rows.substr(at, end - at);
        lines.push_back(line.substr(line.find('\t') + 1));
        at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(SubstituteRun, TheSampleWorkstationGivesEveryAccpacSection) {
    SampleRun r;
    r.controller.Form_Activate();
    const std::string part = r.part();
    const std::string licencesBanner = "\r\n== ACCPAC Licenses (Count: 4) ==\r\n";
    const std::string organisationsBanner = "\r\n== ACCPAC Organisations (Count: 2) ==\r\n";
    const auto lic = part.find(licencesBanner);
    const auto org = part.find(organisationsBanner);
    ASSERT_NE(lic, std::string::npos) << part;
    ASSERT_NE(org, std::string::npos) << part;
    EXPECT_EQ(part.substr(0, lic),
              "\r\n== ACCPAC Details ==\r\n"
              "Company Name\t\t: Sample Company Ltd.\r\n"
              "Company ID\t\t\t: SAMLTD\r\n"
              "User\t\t\t\t: ADMIN\r\n"
              "Session Date\t\t\t: 24/12/2026\r\n"
              "Version\t\t\t: 6.6A\r\n"
              "Product Series\t\t: Enterprise Series\r\n"
              "Database Series\t\t: Microsoft SQL\r\n"
              "Programs Path\t\t: " +
                  r.dir.file("programs") +
                  "\r\n"
                  "Shared Data Path\t\t: " +
                  r.dir.file("shared") +
                  "\r\n"
                  "Remote Connection\t\t: Yes\r\n"
                  "Server Name\t\t\t: SQL01\r\n"
                  "\r\n== ACCPAC Modules in Active Company (Count: 3) ==\r\n"
                  "1.\tGeneral Ledger\r\n"
                  "2.\tAccounts Receivable\r\n"
                  "3.\tZZ\r\n");
    EXPECT_EQ(sortedRows(part.substr(lic + licencesBanner.size(), org - lic - licencesBanner.size())),
              "Accounts Receivable\nAdministrative Services\nGeneral Ledger\nQ.\n");
    EXPECT_EQ(part.substr(org),
              organisationsBanner +
                  "1.\tSAMSYS (System Database: Sample System)\r\n"
                  "2.\tSAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)\r\n");
    EXPECT_EQ(r.ui.titleText, "SAMLTD - Nimbrel - " + App::fullVersion());
    EXPECT_TRUE(r.ui.boxes.empty());
    EXPECT_TRUE(r.app.run.logSaved);
}

TEST(SubstituteRun, SeriesWithoutNamesAndALocalConnection) {
    SampleRun r;
    r.replaceInProfile("ProductSeries=1", "ProductSeries=3");
    r.replaceInProfile("DatabaseSeries=2", "DatabaseSeries=1");
    r.replaceInProfile("RemoteConnection=1", "RemoteConnection=0");
    r.controller.Form_Activate();
    EXPECT_NE(r.part().find("Product Series\t\t: \r\nDatabase Series\t\t: \r\n"), std::string::npos)
        << r.part();
    EXPECT_NE(r.part().find("Remote Connection\t\t: No\r\n\r\n== ACCPAC Modules"), std::string::npos)
        << r.part();
    EXPECT_EQ(r.part().find("Server Name"), std::string::npos);
}

TEST(SubstituteRun, CorporateSeriesListsThePlsFiles) {
    SampleRun r;
    r.replaceInProfile("ProductSeries=1", "ProductSeries=4");
    r.controller.Form_Activate();
    EXPECT_NE(r.part().find("\r\n== ACCPAC Licenses (Count: 1) ==\r\n1.\tOrder Entry\r\n"), std::string::npos)
        << r.part();
}

TEST(SubstituteRun, DisabledNeverOpensTheProfile) {
    SampleRun r;
    r.fake.profile.write("Options", "DisableACCPAC", "1", r.ini());
    r.controller.Form_Activate();
    r.controller.mnuRefresh_Click();
    EXPECT_EQ(r.accpacFs.profileTouches, 0);
    EXPECT_NE(
        r.app.run.log.plainText().find("\r\n*** ACCPAC checking disabled ***\r\n\r\n== Database Details =="),
        std::string::npos);
    EXPECT_EQ(r.app.run.log.plainText().find("== ACCPAC"), std::string::npos);
    EXPECT_EQ(r.ui.titleText, "Nimbrel - " + App::fullVersion());
}

TEST(SubstituteRun, NoProfileMeansNotInstalledWithoutAnErrorBox) {
    SubstituteFixture f;
    modStartup::Main(f.app);
    f.controller.Form_Activate();
    EXPECT_GT(f.accpacFs.profileTouches, 0);
    EXPECT_NE(f.app.run.log.plainText().find(
                  "\r\n*** ACCPAC is not installed or there was no active company ***\r\n"),
              std::string::npos);
    EXPECT_TRUE(f.ui.boxes.empty());
    EXPECT_EQ(f.ui.titleText, "Nimbrel - " + App::fullVersion());
}

TEST(SubstituteRun, AMalformedProfileIsReportedWhereItIsMetAndTheLogIsSaved) {
    SampleRun r;
    r.replaceInProfile("Count=5", "Count=five");
    r.replaceInProfile("SessionDate=2026-12-24", "SessionDate=24.12.2026");
    r.replaceInProfile("Name2=Sample Company Ltd.\r\n", "");
    r.controller.Form_Activate();
    ASSERT_EQ(r.ui.boxes.size(), 3u);
    EXPECT_NE(r.ui.boxes[0].text.find("Module/Function: Nimbrel.modCustom.GetModules\r\n"),
              std::string::npos);
    EXPECT_NE(r.ui.boxes[0].text.find("[ActiveApplications] Count in "), std::string::npos)
        << r.ui.boxes[0].text;
    EXPECT_NE(r.ui.boxes[1].text.find("Module/Function: Nimbrel.frmMain.LogFooter\r\n"), std::string::npos);
    EXPECT_NE(r.ui.boxes[1].text.find("is not a date (\"24.12.2026\")"), std::string::npos)
        << r.ui.boxes[1].text;
    EXPECT_NE(r.ui.boxes[2].text.find("has no [Organisations] Name2 in "), std::string::npos)
        << r.ui.boxes[2].text;
    EXPECT_NE(r.part().find("Session Date\t\t\t: \r\nVersion"), std::string::npos) << r.part();
    EXPECT_NE(r.part().find("\r\n== ACCPAC Modules in Active Company (Count: 0) ==\r\n"), std::string::npos);
    EXPECT_NE(r.part().find("\r\n1.\tSAMSYS (System Database: Sample System)\r\n"), std::string::npos);
    EXPECT_TRUE(r.app.run.logSaved);
    const std::string records = r.errorLogs();
    EXPECT_NE(records.find("modCustom.GetModules"), std::string::npos);
    EXPECT_NE(records.find("frmMain.LogFooter"), std::string::npos);
}

TEST(SubstituteRun, RefreshListsOnlyTheSecondRunsModulesAndLicences) {
    SampleRun r;
    r.controller.Form_Activate();
    r.replaceInProfile("Sequence3=01", "Sequence3=00");
    r.replaceInProfile("Id1=GL\r\n", "Id1=OE\r\n");
    r.replaceInProfile("Count=5", "Count=3");
    for (const char* n : {"GL66A.lic", "AR66A.LIC", "Q.lic"})
        std::filesystem::remove(r.dir.file(std::string("programs/") + n));
    r.controller.mnuRefresh_Click();
    EXPECT_NE(r.part().find("\r\n== ACCPAC Modules in Active Company (Count: 3) ==\r\n"
                            "1.\tOrder Entry\r\n2.\tAccounts Receivable\r\n3.\tAccounts Payable\r\n"
                            "\r\n== ACCPAC Licenses (Count: 1) ==\r\n1.\tAdministrative Services\r\n"),
              std::string::npos)
        << r.part();
    EXPECT_EQ(r.ui.titleText, "SAMLTD - Nimbrel - " + App::fullVersion());
    EXPECT_EQ(r.app.accpac.catalogue.size(), 11u);
}

}  // namespace
