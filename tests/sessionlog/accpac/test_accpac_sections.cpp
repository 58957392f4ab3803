// The modules, licences and organisations sections of whole runs, over the fake ACCPAC session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/module_catalogue.h"
#include "sessionlog/accpac/accpac_sections.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

namespace {

struct AccpacRun : AppFixture {
    AccpacRun() {
        fake.clock.step = 0;
        auto& v = fake.accpac.values;
        v.signOn = 1;
        v.productSeries = 1;  // licence files end in "lic"
        v.programs = dir.file("programs");
        v.applications = {{"GL", "00"}, {"AR", "00"}};
        v.organisations = {{"SAMSYS", "Sample System", ""}, {"SAMLTD", "Sample Company Ltd.", "SAMSYS"}};
        std::filesystem::create_directory(v.programs);
        modStartup::Main(app);
        catalogue("GL,General Ledger\r\nAR,Accounts Receivable\r\nAP,Accounts Payable\r\n");
    }
    void catalogue(const std::string& text) { writeFile(dir.file("modules.dat"), text); }
    void licence(const std::string& name) { writeFile(dir.file("programs/" + name), ""); }
    void setting(const char* key, const char* value) { fake.profile.write("Options", key, value, ini()); }
    std::string between(const std::string& from, const std::string& to) const {
        const std::string& t = app.run.log.plainText();
        const auto a = t.find(from);
        const auto b = a == std::string::npos ? a : t.find(to, a);
        return a == std::string::npos || b == std::string::npos ? "<missing>" : t.substr(a, b - a);
    }
    std::string modules() const { return between("\r\n== ACCPAC Modules", "\r\n== ACCPAC Licenses"); }
    std::string licences() const { return between("\r\n== ACCPAC Licenses", "\r\n== ACCPAC Organisations"); }
    std::string organisations() const {
        return between("\r\n== ACCPAC Organisations", "\r\n== Database Details");
    }
    // The texts of the numbered rows of a section, sorted (licence files come in the folder's order).
    static std::vector<std::string> rowTexts(const std::string& section) {
        std::vector<std::string> texts;
        size_t at = 0;
        while ((at = section.find(".\t", at)) != std::string::npos) {
            const size_t end = section.find("\r\n", at);
            texts.push_back(section.substr(at + 2, end - at - 2));
            at = end;
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    std::string firstBox() const { return ui.boxes.empty() ? std::string("<no box>") : ui.boxes[0].text; }
};

TEST(AccpacModules, ListedByDescriptionInTheCompanysOrder) {
    AccpacRun r;
    r.fake.accpac.values.applications = {{"AR", "00"}, {"GL", "00"}};
    r.controller.Form_Activate();
    EXPECT_EQ(r.modules(),
              "\r\n== ACCPAC Modules in Active Company (Count: 2) ==\r\n"
              "1.\tAccounts Receivable\r\n"
              "2.\tGeneral Ledger\r\n");
    EXPECT_TRUE(r.ui.boxes.empty()) << r.firstBox();
}

TEST(AccpacModules, OtherSequencesAndEmptyIdsAreSkippedAndUnknownKeysShownAsThemselves) {
    AccpacRun r;
    r.fake.accpac.values.applications = {{"GL", "00"}, {"AP", "01"}, {"", "00"},
                                         {"ZZ", "00"}, {"AR", "0"},  {"AR", " 00"}};
    r.controller.Form_Activate();
    EXPECT_EQ(r.modules(),
              "\r\n== ACCPAC Modules in Active Company (Count: 2) ==\r\n"
              "1.\tGeneral Ledger\r\n"
              "2.\tZZ\r\n");
}

TEST(AccpacModules, TheCataloguesFinalLineWithoutLineEndIsNotLoaded) {
    AccpacRun r;
    r.catalogue("GL,General Ledger\r\nAR,Accounts Receivable");
    r.controller.Form_Activate();
    EXPECT_EQ(r.rowTexts(r.modules()), (std::vector<std::string>{"AR", "General Ledger"}));
    EXPECT_EQ(r.app.accpac.catalogue.size(), 1u);
}

TEST(AccpacModules, DescriptionsAreTrimmedAndLookupsIgnoreLetterCase) {
    AccpacRun r;
    r.catalogue("gl,   General Ledger  \r\n");
    r.fake.accpac.values.applications = {{"GL", "00"}};
    r.controller.Form_Activate();
    EXPECT_NE(r.modules().find("\r\n1.\tGeneral Ledger\r\n"), std::string::npos) << r.modules();
}

TEST(AccpacModules, NoCatalogueShowsTheKeys) {
    AccpacRun r;
    std::filesystem::remove(r.dir.file("modules.dat"));
    r.controller.Form_Activate();
    EXPECT_EQ(r.rowTexts(r.modules()), (std::vector<std::string>{"AR", "GL"}));
    EXPECT_TRUE(r.ui.boxes.empty()) << r.firstBox();
}

TEST(AccpacModules, NoKeysGiveACountOfZeroAndNoRows) {
    AccpacRun r;
    r.fake.accpac.values.applications = {{"AP", "01"}};
    r.controller.Form_Activate();
    EXPECT_EQ(r.modules(), "\r\n== ACCPAC Modules in Active Company (Count: 0) ==\r\n");
    EXPECT_TRUE(r.ui.boxes.empty()) << r.firstBox();
}

TEST(AccpacModules, AFailingEntryIsReportedUnderGetModulesAndIgnoreGoesOn) {
    AccpacRun r;
    r.fake.accpac.values.applications = {{"GL", "00"}, {"XX", "00"}, {"AR", "00"}};
    r.fake.accpac.values.failingApplications = {1};
    r.controller.Form_Activate();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_NE(r.firstBox().find("Module/Function: Nimbrel.modCustom.GetModules\r\n"), std::string::npos)
        << r.firstBox();
    EXPECT_EQ(r.rowTexts(r.modules()), (std::vector<std::string>{"Accounts Receivable", "General Ledger"}));
    EXPECT_TRUE(r.app.run.logSaved);
}

TEST(AccpacModules, AMalformedCatalogueIsReportedAndTheLogIsStillSaved) {
    AccpacRun r;
    r.catalogue("GL,General Ledger\r\nAR Accounts Receivable\r\n");
    r.controller.Form_Activate();
    // Read once a run (the licences step uses what the modules step read): one report.
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    for (const auto& box : r.ui.boxes)
        EXPECT_NE(box.text.find("Module/Function: Nimbrel.modCustom.ReadCSVFile\r\n"), std::string::npos)
            << box.text;
    EXPECT_EQ(r.rowTexts(r.modules()), (std::vector<std::string>{"AR", "General Ledger"}));
    EXPECT_TRUE(r.app.run.logSaved);
    EXPECT_EQ(r.app.accpac.catalogue.size(), 1u);
}

struct LicenceCase {
    const char* name;
    int32_t productSeries;
    std::vector<std::string> rows;
};

class AccpacLicences : public ::testing::TestWithParam<LicenceCase> {};

TEST_P(AccpacLicences, FilesOfTheSeriesExtensionInAnyLetterCase) {
    AccpacRun r;
    r.fake.accpac.values.productSeries = GetParam().productSeries;
    for (const char* n : {"GL66A.lic", "AR66A.LIC", "AP66A.Pls", "GL66A.pls", "ZZ1.lic", "readme.txt",
                          "public", "Q.lic", "notalic"})
        r.licence(n);
    std::filesystem::create_directory(r.dir.file("programs/AS66A.lic"));  // a folder is no licence file
    r.controller.Form_Activate();
    const std::string section = r.licences();
    EXPECT_EQ(section.rfind(
                  "\r\n== ACCPAC Licenses (Count: " + std::to_string(GetParam().rows.size()) + ") ==\r\n", 0),
              0u)
        << section;
    EXPECT_EQ(r.rowTexts(section), GetParam().rows);
    EXPECT_TRUE(r.ui.boxes.empty()) << r.firstBox();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccpacLicences,
    ::testing::Values(
        LicenceCase{"CorporateSeriesTakesPls", 4, {"Accounts Payable", "General Ledger"}},
        LicenceCase{"EnterpriseSeriesTakesLic", 1, {"Accounts Receivable", "General Ledger", "Q.", "ZZ"}},
        LicenceCase{"UnnamedSeriesTakesLic", 3, {"Accounts Receivable", "General Ledger", "Q.", "ZZ"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccpacLicencesFolder, AnEmptyProgramsFolderOrNoneNamedGivesNoLicencesAndNoBox) {
    for (const bool named : {true, false}) {
        AccpacRun r;
        if (!named) r.fake.accpac.values.programs.clear();
        r.controller.Form_Activate();
        EXPECT_EQ(r.licences(), "\r\n== ACCPAC Licenses (Count: 0) ==\r\n") << named;
        EXPECT_TRUE(r.ui.boxes.empty()) << r.firstBox();
    }
}

// A folder that is not there, or a name that cannot be listed as a folder: one report under the licences'
// procedure, answered Ignore, and the run goes on with no licences.
TEST(AccpacLicencesFolder, AMissingOrUnlistableProgramsFolderIsReportedAndTheRunGoesOn) {
    for (const char* name : {"no-such-folder", "a-file"}) {
        AccpacRun r;
        writeFile(r.dir.file("a-file"), "");
        r.fake.accpac.values.programs = r.dir.file(name);
        r.controller.Form_Activate();
        ASSERT_EQ(r.ui.boxes.size(), 1u) << name;
        EXPECT_NE(r.ui.boxes[0].text.find("Module/Function: Nimbrel.modCustom.GetLicenses\r\n"),
                  std::string::npos)
            << r.ui.boxes[0].text;
        EXPECT_EQ(r.licences(), "\r\n== ACCPAC Licenses (Count: 0) ==\r\n") << name;
        EXPECT_NE(r.organisations(), "<missing>");
        EXPECT_TRUE(r.app.run.logSaved);
    }
}

TEST(AccpacLicencesFolder, AProgramsPathWithATrailingSeparatorStillGivesTheFirstTwoCharacters) {
    AccpacRun r;
    r.fake.accpac.values.programs = r.dir.file("programs") + "/";
    r.licence("GL66A.lic");
    r.controller.Form_Activate();
    EXPECT_EQ(r.licences(), "\r\n== ACCPAC Licenses (Count: 1) ==\r\n1.\tGeneral Ledger\r\n");
}

TEST(AccpacOrganisations, SystemAndCompanyDatabasesInTheirTwoForms) {
    AccpacRun r;
    r.fake.accpac.values.organisations = {{" SAMSYS ", " Sample System ", "  "},
                                          {"SAMLTD", "Sample Company Ltd.", " SAMSYS "}};
    r.controller.Form_Activate();
    EXPECT_EQ(r.organisations(),
              "\r\n== ACCPAC Organisations (Count: 2) ==\r\n"
              "1.\tSAMSYS (System Database: Sample System)\r\n"
              "2.\tSAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)\r\n");
}

TEST(AccpacOrganisations, CountZeroGivesTheBannerAndNoRows) {
    AccpacRun r;
    r.fake.accpac.values.organisations.clear();
    r.controller.Form_Activate();
    EXPECT_EQ(r.organisations(), "\r\n== ACCPAC Organisations (Count: 0) ==\r\n");
}

TEST(AccpacOrganisations, AFailingOrganisationIsReportedUnderLogFooterAndTheNextIsWritten) {
    AccpacRun r;
    r.fake.accpac.values.failingOrganisations = {0};
    r.controller.Form_Activate();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_NE(r.firstBox().find("Module/Function: Nimbrel.frmMain.LogFooter\r\n"), std::string::npos);
    EXPECT_EQ(r.organisations(),
              "\r\n== ACCPAC Organisations (Count: 2) ==\r\n"
              "2.\tSAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)\r\n");
    EXPECT_TRUE(r.app.run.logSaved);
}

TEST(AccpacPartOrder, AClosedSessionWritesNoDetailsButTheOtherSections) {
    AccpacRun r;
    r.fake.accpac.values.open = false;
    r.controller.Form_Activate();
    EXPECT_EQ(r.between("\r\n== Connection Details ==", "\r\n== ACCPAC Modules").find("ACCPAC Details"),
              std::string::npos);
    EXPECT_NE(r.modules(), "<missing>");
    EXPECT_NE(r.licences(), "<missing>");
    EXPECT_NE(r.organisations(), "<missing>");
}

TEST(AccpacPartOrder, SectionsFollowTheDetailsWithTheirStatusTextsAndIndents) {
    AccpacRun r;
    r.controller.Form_Activate();
    const std::string& t = r.app.run.log.plainText();
    const auto details = t.find("\r\n== ACCPAC Details ==\r\n");
    const auto modules = t.find("\r\n== ACCPAC Modules in Active Company (Count: 2) ==\r\n");
    const auto licences = t.find("\r\n== ACCPAC Licenses (Count: 0) ==\r\n");
    const auto organisations = t.find("\r\n== ACCPAC Organisations (Count: 2) ==\r\n");
    const auto database = t.find("\r\n== Database Details ==\r\n");
    ASSERT_NE(details, std::string::npos);
    EXPECT_LT(details, modules);
    EXPECT_LT(modules, licences);
    EXPECT_LT(licences, organisations);
    EXPECT_LT(organisations, database);
    EXPECT_NE(t.find("Remote Connection\t\t: No\r\n\r\n== ACCPAC Modules"), std::string::npos);

    std::vector<std::string> body;
    for (const auto& s : r.ui.statuses)
        if (s.find("ACCPAC") != std::string::npos) body.push_back(s);
    EXPECT_EQ(body, (std::vector<std::string>{"Logging into ACCPAC ...", "Getting ACCPAC Modules ...",
                                              "Getting ACCPAC Licenses ...", "Getting ACCPAC Details ...",
                                              "Getting ACCPAC Modules ...", "Getting ACCPAC Licenses ...",
                                              "Getting ACCPAC Organisations ..."}));

    for (const auto& p : r.app.run.log.paragraphs()) {
        if (p.runs.empty()) continue;
        const std::string& text = p.runs.front().text;
        if (text.rfind("== ACCPAC", 0) == 0) {
            EXPECT_TRUE(p.runs.front().format.bold) << text;
            EXPECT_EQ(p.indentTwips, 0) << text;
        } else if (text == "1." || text.rfind("1.\t", 0) == 0 || text.rfind("2.\t", 0) == 0) {
            EXPECT_FALSE(p.runs.front().format.bold) << text;
            EXPECT_EQ(p.indentTwips, 200) << text;
        }
    }
}

TEST(AccpacPartOrder, DisabledWritesOnlyTheDisabledLineAndSignsNothingOn) {
    AccpacRun r;
    r.setting("DisableACCPAC", "1");
    r.controller.Form_Activate();
    const std::string part = r.between("\r\n== Connection Details ==", "\r\n== Database Details ==");
    const auto after = part.rfind("\r\n\r\n*** ");
    ASSERT_NE(after, std::string::npos) << part;
    EXPECT_EQ(part.substr(after + 2), "\r\n*** ACCPAC checking disabled ***\r\n");
    EXPECT_EQ(std::count(r.ui.statuses.begin(), r.ui.statuses.end(), "Logging into ACCPAC ..."), 0);
    EXPECT_EQ(r.ui.titleText, "Nimbrel - " + App::fullVersion());
    EXPECT_FALSE(r.app.accpac.session);
}

TEST(AccpacRefresh, TheSecondRunListsOnlyItsOwnModulesAndLicences) {
    AccpacRun r;
    r.licence("GL66A.lic");
    r.licence("AR66A.lic");
    r.controller.Form_Activate();
    EXPECT_EQ(r.rowTexts(r.licences()), (std::vector<std::string>{"Accounts Receivable", "General Ledger"}));
    r.fake.accpac.values.applications = {{"AP", "00"}};
    std::filesystem::remove(r.dir.file("programs/GL66A.lic"));
    std::filesystem::remove(r.dir.file("programs/AR66A.lic"));
    r.licence("AP66A.lic");
    r.controller.mnuRefresh_Click();
    EXPECT_EQ(r.modules(),
              "\r\n== ACCPAC Modules in Active Company (Count: 1) ==\r\n1.\tAccounts Payable\r\n");
    EXPECT_EQ(r.licences(), "\r\n== ACCPAC Licenses (Count: 1) ==\r\n1.\tAccounts Payable\r\n");
    EXPECT_EQ(r.ui.titleText, "SAMLTD - Nimbrel - " + App::fullVersion());
    EXPECT_EQ(r.app.accpac.catalogue.size(), 3u);
}

struct NameCase {
    int32_t code;
    const char* product;
    const char* database;
};

class SeriesNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SeriesNames, MapTheCodes) {
    EXPECT_EQ(ProductSeriesName(GetParam().code), GetParam().product);
    EXPECT_EQ(DatabaseSeriesName(GetParam().code), GetParam().database);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SeriesNames,
    ::testing::Values(NameCase{0, "", "Pervasive SQL"}, NameCase{1, "Enterprise Series", ""},
                      NameCase{2, "CGA", "Microsoft SQL"}, NameCase{3, "", "IBM DB2"},
                      NameCase{4, "Corporate Series", "Oracle"}, NameCase{5, "Discovery Series", "Ingres"},
                      NameCase{6, "Small Business Series", ""}, NameCase{7, "", ""}, NameCase{-1, "", ""}),
    [](const auto& info) {
        const int c = info.param.code;
        return c < 0 ? "Minus" + std::to_string(-c) : "Code" + std::to_string(c);
    });

}  // namespace
