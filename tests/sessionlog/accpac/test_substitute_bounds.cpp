// Whole runs over the real Linux ACCPAC substitute when its files are absurd: counts far beyond the
// entries, a catalogue of nothing but bad lines, a catalogue that is one huge line.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/text.h"
#include "startup/startup.h"
#include "support/rtf_reader.h"
#include "support/substitute_fixture.h"

using namespace nimbrel;
using nimbrel::test::SubstituteFixture;
using nimbrel::test::writeFile;

namespace {

struct Workstation : SubstituteFixture {
    Workstation() {
        copySample();
        modStartup::Main(app);
    }
    void replaceInProfile(const std::string& from, const std::string& to) {
        std::string t = test::readFile(dir.file("accpac-session.ini"));
        const auto at = t.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        writeFile(dir.file("accpac-session.ini"), t);
    }
    std::string log() const { return app.run.log.plainText(); }
};

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

struct CountCase {
    const char* name;
    const char* from;
    const char* to;
    const char* procedure;  // where the failure is reported
    const char* told;       // in the one question
    const char* repeats;    // the repeat record's count; empty: none
};

class HugeCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(HugeCounts, AreOneQuestionAndABoundedErrorLogAndTheLogIsSaved) {
    Workstation w;
    w.replaceInProfile(GetParam().from, GetParam().to);
    w.controller.Form_Activate();
    ASSERT_EQ(w.ui.boxes.size(), 1u);
    const std::string& box = w.ui.boxes[0].text;
    EXPECT_NE(box.find(std::string("Module/Function: Nimbrel.") + GetParam().procedure + "\r\n"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find(GetParam().told), std::string::npos) << box;
    EXPECT_TRUE(w.app.run.logSaved);
    const std::string records = w.errorLogs();
    EXPECT_LT(records.size(), 20000u);
    const std::string repeats = GetParam().repeats;
    if (repeats.empty()) {
        EXPECT_EQ(occurrences(records, "== Error Details =="), 1u) << records;
    } else {
        EXPECT_EQ(occurrences(records, "== Error Details =="), 2u);
        EXPECT_NE(records.find("Repeated:          " + repeats + " more times in a row"), std::string::npos)
            << records;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, HugeCounts,
    ::testing::Values(CountCase{"OrganisationsBeyondTheCap", "Count=2\r\n", "Count=2000000000\r\n",
                                "frmMain.LogFooter", "Overflow: [Organisations] Count in ", ""},
                      CountCase{"ApplicationsBeyondTheCap", "Count=5\r\n", "Count=2000000000\r\n",
                                "modCustom.GetModules", "is 2000000000, more than the list can hold (100000)",
                                ""},
                      CountCase{"OrganisationsWithinTheCap", "Count=2\r\n", "Count=30000\r\n",
                                "frmMain.LogFooter", "has no [Organisations] Id3 in ", "29997"},
                      CountCase{"ApplicationsWithinTheCap", "Count=5\r\n", "Count=30000\r\n",
                                "modCustom.GetModules", "has no [ActiveApplications] Id6 in ", "29994"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadCatalogue, TwentyThousandLinesWithoutACommaAreOneQuestionNamingTheFirstAndTheCount) {
    Workstation w;
    std::string dat;
    for (int i = 1; i <= 20000; ++i) dat += "line " + std::to_string(i) + " without a comma\r\n";
    writeFile(w.dir.file("modules.dat"), dat);
    w.controller.Form_Activate();
    ASSERT_EQ(w.ui.boxes.size(), 1u);
    const std::string& box = w.ui.boxes[0].text;
    EXPECT_NE(box.find("Module/Function: Nimbrel.modCustom.ReadCSVFile\r\n"), std::string::npos) << box;
    EXPECT_NE(box.find("line 1 of " + w.dir.file("modules.dat") +
                       " has no comma (\"line 1 without a comma\"); 20000 of its 20000 lines are not "
                       "Key,Description lines"),
              std::string::npos)
        << box;
    EXPECT_EQ(occurrences(w.errorLogs(), "== Error Details =="), 1u);
    EXPECT_NE(w.log().find("\r\n== ACCPAC Modules in Active Company (Count: 3) ==\r\n1.\tGL\r\n2.\tAR\r\n"),
              std::string::npos);
    EXPECT_TRUE(w.app.run.logSaved);
}

TEST(BadCatalogue, ALineBeyondTheCapIsABadLineAndTheOthersAreRead) {
    Workstation w;
    writeFile(w.dir.file("modules.dat"),
              "GL,General Ledger\r\nAR," + std::string(5000, 'r') + "\r\nAP,Accounts Payable\r\n");
    w.ui.answers = {answer::kIgnore};
    w.controller.Form_Activate();
    ASSERT_EQ(w.ui.boxes.size(), 1u);
    EXPECT_NE(w.ui.boxes[0].text.find(" is longer than 1024 characters (\"AR,rrrr"), std::string::npos)
        << w.ui.boxes[0].text;
    EXPECT_NE(w.log().find("1.\tGeneral Ledger\r\n2.\tAR\r\n"), std::string::npos);
    EXPECT_EQ(w.app.accpac.catalogue.lookup("AP"), "Accounts Payable");
}

TEST(BadCatalogue, OneHugeLineWithoutALineEndIsNeverRead) {
    Workstation w;
    writeFile(w.dir.file("modules.dat"), "GL,General Ledger\r\n" + std::string(8 << 20, 'x'));
    w.controller.Form_Activate();
    EXPECT_TRUE(w.ui.boxes.empty());
    EXPECT_EQ(w.app.accpac.catalogue.size(), 1u);
    EXPECT_NE(w.log().find("1.\tGeneral Ledger\r\n"), std::string::npos);
}

// What is kept grows with the keys a run can look up (its modules, and every two-character licence
// code), not with the file.
TEST(BadCatalogue, OnlyTheRowsARunCanLookUpAreKept) {
    Workstation w;
    std::string dat = "GL,General Ledger\r\nZZ,Last Module\r\n";
    for (int i = 0; i < 50000; ++i)
        dat += "KEY" + std::to_string(i) + ",Unused module " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 50000; ++i) dat += "GL,Duplicate " + std::to_string(i) + "\r\n";
    writeFile(w.dir.file("modules.dat"), dat);
    w.controller.Form_Activate();
    EXPECT_TRUE(w.ui.boxes.empty());
    EXPECT_EQ(w.app.accpac.catalogue.size(), 2u);
    EXPECT_NE(w.log().find("1.\tGeneral Ledger\r\n2.\tAR\r\n3.\tLast Module\r\n"), std::string::npos);
}

struct ControlCase {
    const char* name;
    const char* value;
    const char* shown;
};

class ControlCharacters : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacters, GetTheirCaretForm) {
    EXPECT_EQ(VisibleControls(GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Values, ControlCharacters,
                         ::testing::Values(ControlCase{"PlainStaysAsItIs", "Sample Company Ltd.",
                                                       "Sample Company Ltd."},
                                           ControlCase{"TabStays", "a\tb", "a\tb"},
                                           ControlCase{"LineFeed", "A\nB.lic", "A^JB.lic"},
                                           ControlCase{"CrLf", "one\r\ntwo", "one^M^Jtwo"},
                                           ControlCase{"EscapeAndBell", "\x1b[31mred\x07", "^[[31mred^G"},
                                           ControlCase{"Delete", "x\x7fy", "x^?y"},
                                           ControlCase{"NextLineC1",
                                                       "a\xC2\x85"
                                                       "b",
                                                       "aM-^Eb"},
                                           ControlCase{"AccentsStay", "G\xC3\xA9n\xC3\xA9ral \xE2\x82\xAC",
                                                       "G\xC3\xA9n\xC3\xA9ral \xE2\x82\xAC"},
                                           ControlCase{"Nul", std::string_view("a\0b", 3).data(), "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlCharactersInTheLog, AreShownInTheirCaretFormInTheLogAndTheRtfAndSplitNoRow) {
    Workstation w;
    writeFile(w.dir.file("programs/A\nB.lic"), "");
    w.replaceInProfile("CompanyName=Sample Company Ltd.", "CompanyName=Sample\x1b Company\rLtd.");
    w.replaceInProfile("Name1=Sample System", "Name1=Sample\x07System");
    w.controller.Form_Activate();
    ASSERT_TRUE(w.app.run.logSaved);
    const std::string base = w.dir.file("Logs/NB-" + w.app.run.logStamp);
    const std::string log = test::readFile(base + ".log");
    EXPECT_EQ(log, w.log());
    // Every line end is a CR LF: no value split a row.
    EXPECT_EQ(occurrences(log, "\n"), occurrences(log, "\r\n"));
    EXPECT_EQ(occurrences(log, "\r"), occurrences(log, "\r\n"));
    for (const char* shown : {"\tA^J\r\n", "Company Name\t\t: Sample^[ Company^MLtd.\r\n",
                              "SAMSYS (System Database: Sample^GSystem)"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown;
    const std::string rtf = test::readRtfFile(base + ".rtf").text();
    for (const char* shown : {"\tA^J\r\n", "Company Name\t\t: Sample^[ Company^MLtd.\r\n"})
        EXPECT_NE(rtf.find(shown), std::string::npos) << shown;
}

}  // namespace
