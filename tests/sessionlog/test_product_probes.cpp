#include <gtest/gtest.h>

#include "core/procedure.h"
#include "sessionlog/sections.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;

TEST(OfficeProbe, VersionsAndProgressInOrder) {
    AppFixture f;
    f.fake.office.versions = {
        {"Excel.Application", "16.0.4266"}, {"Access.Application", "9.0"}, {"Word.Application", "10.0.6714"}};
    f.app.probes.office = ProbeOfficeVersions(f.app);
    EXPECT_EQ(f.app.probes.office.excel, "16.0");
    EXPECT_EQ(f.app.probes.office.outlook, "Not installed");
    EXPECT_EQ(f.app.probes.office.access, "9.0");
    EXPECT_EQ(f.app.probes.office.word, "10.0");
    EXPECT_EQ(f.ui.statuses,
              (std::vector<std::string>{"Getting Excel Version ...", "Getting Outlook Version ...",
                                        "Getting Access Version ...", "Getting Word Version ..."}));
    EXPECT_EQ(f.ui.progress, (std::vector<int>{60, 65, 70, 75}));
}

TEST(CrystalProbe, FirstKeyPresentWinsAndRuntimeVersion) {
    AppFixture f;
    EXPECT_EQ(CrystalReportsLabel(f.app), "Not Installed");
    EXPECT_EQ(CrystalRuntimeVersion(f.app), "Not Installed");
    f.fake.registry.keys = {"HKLM:Software\\Business Objects\\Suite 12.0",
                            "HKLM:Software\\Wow6432Node\\Business Objects\\Suite 12.0"};
    EXPECT_EQ(CrystalReportsLabel(f.app), "2008 (64-bit)");
    f.fake.office.fileVersions["C:\\windows\\syswow64\\crpe32.dll"] = "13.0.2000.0";
    EXPECT_EQ(CrystalRuntimeVersion(f.app), "13.0.2000.0");
    f.fake.system.sixtyFourBit = false;
    EXPECT_EQ(CrystalRuntimeVersion(f.app), "Not Installed");
}

TEST(DatabaseProbe, RegistryValuesPrintedUnchangedOrNotInstalled) {
    AppFixture f;
    f.fake.registry.values
        ["HKEY_LOCAL_"
         "MACHINE\\SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\CurrentVersion\\CurrentVersion"] =
        std::string("10.50.1600.1");
    f.app.probes.databases = ProbeDatabaseVersions(f.app);
    {
        Procedure proc{f.app, "frmMain.LogFooter"};
        proc.run([&](Step& step) {
            WriteDatabaseDetails({f.app.run.log, f.app.ui, step}, f.app.probes.databases);
        });
    }
    EXPECT_EQ(f.app.run.log.plainText(),
              "\r\n== Database Details ==\r\nMS-SQL Version\t\t: 10.50.1600.1\r\nPervasive Version\t\t: Not "
              "installed\r\n");
}
