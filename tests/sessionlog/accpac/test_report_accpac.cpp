// nimbrel-report on a workstation with the sample ACCPAC profile, catalogue and programs folder beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_platform.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {

struct Workstation {
    TempDir dir;
    std::string exe = installProgram("nimbrel-report", dir.path());
    Workstation() {
        std::filesystem::copy(NIMBREL_TEST_FIXTURES_DIR "/accpac", dir.path(),
                              std::filesystem::copy_options::recursive);
    }
    ProcessResult run() {
        // The C locale shows dates in ISO form; the vendor's addresses point at a closed local port.
        return runProcess(exe, {},
                          {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"},
                           {"NIMBREL_CHECKIP_URL", "http://127.0.0.1:9/"},
                           {"LC_ALL", "C"},
                           {"LANG", "C"}});
    }
    void edit(const std::string& from, const std::string& to) {
        std::string t = readFile(dir.file("accpac-session.ini"));
        t.replace(t.find(from), from.size(), to);
        writeFile(dir.file("accpac-session.ini"), t);
    }
    std::vector<std::string> saved(const std::string& part) const {
        std::vector<std::string> names;
        for (auto& n : listNames(dir.file("Logs")))
            if (n.find(part) != std::string::npos) names.push_back(n);
        return names;
    }
};

std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const auto a = text.find(from);
    const auto b = a == std::string::npos ? a : text.find(to, a);
    return a == std::string::npos || b == std::string::npos ? "<missing>" : text.substr(a, b - a);
}

TEST(ReportAccpac, TheSampleWorkstationIsReportedToTheCharacter) {
    Workstation w;
    auto r = w.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(section(r.out, "\r\n== ACCPAC Details ==", "\r\n== ACCPAC Licenses"),
              "\r\n== ACCPAC Details ==\r\n"
              "Company Name\t\t: Sample Company Ltd.\r\n"
              "Company ID\t\t\t: SAMLTD\r\n"
              "User\t\t\t\t: ADMIN\r\n"
              "Session Date\t\t\t: 2026-12-24\r\n"
              "Version\t\t\t: 6.6A\r\n"
              "Product Series\t\t: Enterprise Series\r\n"
              "Database Series\t\t: Microsoft SQL\r\n"
              "Programs Path\t\t: " +
                  w.dir.file("programs") + "\r\nShared Data Path\t\t: " + w.dir.file("shared") +
                  "\r\n"
                  "Remote Connection\t\t: Yes\r\n"
                  "Server Name\t\t\t: SQL01\r\n"
                  "\r\n== ACCPAC Modules in Active Company (Count: 3) ==\r\n"
                  "1.\tGeneral Ledger\r\n"
                  "2.\tAccounts Receivable\r\n"
                  "3.\tZZ\r\n");
    const std::string licences = section(r.out, "\r\n== ACCPAC Licenses", "\r\n== ACCPAC Organisations");
    EXPECT_EQ(licences.rfind("\r\n== ACCPAC Licenses (Count: 4) ==\r\n", 0), 0u) << licences;
    for (const char* row :
         {"\tGeneral Ledger\r\n", "\tAccounts Receivable\r\n", "\tAdministrative Services\r\n", "\tQ.\r\n"})
        EXPECT_NE(licences.find(row), std::string::npos) << row;
    EXPECT_EQ(section(r.out, "\r\n== ACCPAC Organisations", "\r\n== Database Details =="),
              "\r\n== ACCPAC Organisations (Count: 2) ==\r\n"
              "1.\tSAMSYS (System Database: Sample System)\r\n"
              "2.\tSAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)\r\n");
    const auto logs = w.saved(".log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(readFile(w.dir.file("Logs/" + logs[0])), r.printedLog());
    EXPECT_TRUE(w.saved("ErrorLog").empty());
}

TEST(ReportAccpac, DisabledWritesOnlyTheDisabledLine) {
    Workstation w;
    writeFile(w.dir.file("Nimbrel.ini"), "[Options]\r\nDisableACCPAC=1\r\n");
    auto r = w.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\r\n*** ACCPAC checking disabled ***\r\n\r\n== Database Details =="),
              std::string::npos);
    EXPECT_EQ(r.out.find("== ACCPAC"), std::string::npos);
}

TEST(ReportAccpac, MalformedProfileAndCatalogueAreRecordedAndTheLogIsSaved) {
    Workstation w;
    w.edit("Count=5", "Count=many");
    w.edit("SessionDate=2026-12-24", "SessionDate=yesterday");
    writeFile(w.dir.file("modules.dat"), "GL,General Ledger\r\nno comma here\r\nAR,Accounts Receivable\r\n");
    auto r = w.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(
        r.err.find("error in Nimbrel.modCustom.GetModules: Type mismatch: [ActiveApplications] Count in "),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("error in Nimbrel.modCustom.ReadCSVFile: Subscript out of range: line 2 of "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("error in Nimbrel.frmMain.LogFooter: Type mismatch: [Session] SessionDate"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\r\n== ACCPAC Modules in Active Company (Count: 0) ==\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("\tGeneral Ledger\r\n"), std::string::npos);  // a licence, named by the catalogue
    EXPECT_EQ(r.printedLog().substr(r.printedLog().size() - 80), std::string(80, '='));
    EXPECT_EQ(w.saved(".log").size(), 1u);
    EXPECT_FALSE(w.saved("ErrorLog").empty());
}

}  // namespace
