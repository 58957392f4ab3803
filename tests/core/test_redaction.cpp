// Redacted copies of a document: which text is replaced, what stays where it was, and placeholders
// that stay the same across the three forms and from one run to the next.
#include <gtest/gtest.h>

#include <regex>

#include "compare/log_compare.h"
#include "compare/log_reader.h"
#include "core/redaction.h"
#include "support/fake_platform.h"

using namespace nimbrel;

namespace {

Redaction Sample() {
    Redaction r;
    r.add(PersonalKind::Computer, "ORION-PC");
    r.add(PersonalKind::User, "Jane");
    r.add(PersonalKind::Domain, "ACME");
    r.add(PersonalKind::Address, "10.0.0.1");
    r.add(PersonalKind::Address, "fe80::1ff:fe23:4567");
    r.add(PersonalKind::CompanyId, "SAMLTD");
    r.add(PersonalKind::CompanyName, "Sample Company Ltd.");
    r.add(PersonalKind::Email, "jane@acme.example");
    return r;
}

struct Case {
    const char* text;
    const char* redacted;
};

}  // namespace

TEST(Redaction, ReplacesWholeValuesOnly) {
    const Redaction r = Sample();
    const Case cases[] = {
        // A row's value; the label stays even when it spells a value.
        {"Computer Name\t\t: ORION-PC\r\n", "Computer Name\t\t: computer-1\r\n"},
        {"Domain\\User\t\t\t: ACME\\Jane\r\n", "Domain\\User\t\t\t: domain-1\\user-1\r\n"},
        {"ACME\t\t\t: ACME\r\n", "ACME\t\t\t: domain-1\r\n"},
        // Letters compared without case, as Windows compares names.
        {"Path\t\t: C:\\Users\\jane\\AppData\\orion-pc.log\r\n",
         "Path\t\t: C:\\Users\\user-1\\AppData\\computer-1.log\r\n"},
        // Not inside a longer word or number; an underscore is no letter.
        {"Janet and Jane_x and Jane2 and xJane\r\n", "Janet and user-1_x and Jane2 and xJane\r\n"},
        {"ORION-PC2 ORION-PCs\r\n", "ORION-PC2 ORION-PCs\r\n"},
        {"10.0.0.12 110.0.0.1 10.0.0.1.5 10.0.0.1\r\n", "10.0.0.12 110.0.0.1 10.0.0.1.5 ip-1\r\n"},
        // A port or a sentence's full stop after an address does not hide it.
        {"at 10.0.0.1:8080 and 10.0.0.1.\r\n", "at ip-1:8080 and ip-1.\r\n"},
        {"[fe80::1ff:fe23:4567]:443 fe80::1ff:fe23:45678\r\n", "[ip-2]:443 fe80::1ff:fe23:45678\r\n"},
        // The longest value wins where two start at the same place.
        {"To\t\t: jane@acme.example\r\n", "To\t\t: email-1\r\n"},
        {"1.\tSAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)\r\n",
         "1.\tcompany-id-1 (Company Database: company-name-1, System Database: SAMSYS)\r\n"},
        // Banners and rules stay whole.
        {"== ACME ==\r\n", "== ACME ==\r\n"},
        {"------\r\n=====\r\n", "------\r\n=====\r\n"},
        // Free text is hidden too.
        {"Error 5 on ORION-PC for Jane\r\n", "Error 5 on computer-1 for user-1\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(r.apply(c.text), c.redacted) << c.text;
}

TEST(Redaction, LeavesValuesThatCannotBeFoundSafely) {
    Redaction r;
    r.add(PersonalKind::User, "J");               // one letter would hide every "J"
    r.add(PersonalKind::User, "  ");              // blanks only
    r.add(PersonalKind::Address, "127.0.0.1");    // the loopback address is every machine's
    r.add(PersonalKind::Owner, "Jane\tDoe");      // would span two cells of a row
    r.add(PersonalKind::Computer, " ORION-PC ");  // blanks around a value are not part of it
    r.add(PersonalKind::Server, "orion-pc");      // already known: keeps its placeholder
    ASSERT_EQ(r.entries().size(), 1u);
    EXPECT_EQ(r.entries()[0].value, "ORION-PC");
    EXPECT_EQ(r.apply("J at 127.0.0.1 on orion-pc\r\n"), "J at 127.0.0.1 on computer-1\r\n");
}

TEST(Redaction, ControlCharactersAreMatchedInTheFormTheLogShows) {
    Redaction r;
    r.add(PersonalKind::Owner, "Jane\nDoe");
    EXPECT_EQ(r.apply("Owner\t\t\t: Jane^JDoe\r\n"), "Owner\t\t\t: owner-1\r\n");
}

TEST(Redaction, TheDocumentCopyKeepsEveryRunsFormatAndMatchesTheText) {
    SessionLog doc;
    Banner(doc, "Computer Details");
    doc.append("Computer Name\t\t: ORION-PC\r\n");
    doc.setColour(kRed);
    doc.setBold(true);
    doc.append("Error on ORION");
    doc.setBold(false);
    doc.append("-PC for Jane\r\n");  // a value split over two runs is still found
    doc.setColour(0);
    doc.setIndent(0);
    doc.append("\r\n");
    const Redaction r = Sample();
    const RedactedCopies copies = Redact(doc, r);
    EXPECT_EQ(copies.log, r.apply(doc.plainText()));
    EXPECT_EQ(copies.log,
              "\r\n== Computer Details ==\r\nComputer Name\t\t: computer-1\r\nError on computer-1 for "
              "user-1\r\n\r\n");
    ASSERT_EQ(copies.document.runs().size(), doc.runs().size());
    for (size_t i = 0; i < doc.runs().size(); ++i)
        EXPECT_EQ(copies.document.runs()[i].format, doc.runs()[i].format) << i;
    EXPECT_EQ(copies.document.paragraphs().size(), doc.paragraphs().size());
    EXPECT_EQ(copies.rtf.find("ORION"), std::string::npos);
    EXPECT_NE(copies.rtf.find("computer-1"), std::string::npos);
    // Without values the copy is the document itself.
    EXPECT_EQ(Redact(doc, Redaction{}).rtf, doc.rtf());
}

TEST(Redaction, TheMapGivesEachPlaceholderBackAndSeedsTheNextCopy) {
    const Redaction first = Sample();
    const std::string map = first.mapText("NB-20261224-093015.log");
    EXPECT_TRUE(map.starts_with("What the placeholders of NB-20261224-093015.log stand for."));
    EXPECT_NE(map.find("\r\ncomputer-1\tORION-PC\r\n"), std::string::npos);
    EXPECT_NE(map.find("\r\ncompany-name-1\tSample Company Ltd.\r\n"), std::string::npos);
    EXPECT_NE(map.find("\r\nip-2\tfe80::1ff:fe23:4567\r\n"), std::string::npos);

    // The next run: the address changed, the names did not; a new value is numbered after the old ones
    // of its kind, whatever order it is added in.
    Redaction next;
    next.seed(map);
    next.add(PersonalKind::Address, "10.0.0.2");
    next.add(PersonalKind::User, "JANE");
    next.add(PersonalKind::Computer, "orion-pc");
    EXPECT_EQ(next.apply("Computer Name\t\t: ORION-PC\r\nIP Address\t\t: 10.0.0.2\r\nUser\t: Jane\r\n"),
              "Computer Name\t\t: computer-1\r\nIP Address\t\t: ip-3\r\nUser\t: user-1\r\n");
    // Values of the earlier runs are hidden too, where this log names them (a changes line, an error).
    EXPECT_EQ(next.apply("IP Address: 10.0.0.1 -> 10.0.0.2\r\n"), "IP Address: ip-1 -> ip-3\r\n");
}

TEST(Redaction, SeedPassesOverLinesThatAreNoAssignments) {
    Redaction r;
    r.seed(
        "heading line\r\ncomputer-3\tORION-FS\r\nbogus-1\tX1\r\nuser-0\tZed\r\nuser-01\tZed\r\n"
        "user-x\tZed\r\nuser-2\t\r\nuser-7\tJane\n");
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.apply("ORION-FS Jane Other Zed X1\r\n"), "computer-3 user-7 Other Zed X1\r\n");
    r.add(PersonalKind::User, "Bob");
    EXPECT_EQ(r.apply("Bob\r\n"), "user-8\r\n");
}

TEST(Redaction, TwoRedactedLogsOfOneMachineCompareOnlyByWhatChanged) {
    const std::string golden = test::readFile(std::string(NIMBREL_TEST_FIXTURES_DIR) + "/golden/NB-run.log");
    auto changed = [&](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    Redaction first;
    first.add(PersonalKind::Computer, "TESTPC");
    first.add(PersonalKind::Address, "192.0.2.10");
    first.add(PersonalKind::User, "tester");
    const std::string older = first.apply(golden);
    ASSERT_EQ(older.find("TESTPC"), std::string::npos);
    // The next run of the machine: more memory and another address.
    const std::string next =
        changed(changed(golden, "Total Memory\t\t: 8.00 GB", "Total Memory\t\t: 16.0 GB"), "192.0.2.10",
                "192.0.2.99");
    Redaction second;
    second.seed(first.mapText("NB-1.log"));
    second.add(PersonalKind::Computer, "TESTPC");
    second.add(PersonalKind::Address, "192.0.2.99");
    second.add(PersonalKind::User, "tester");
    const std::string newer = second.apply(next);
    const LogComparison comparison = CompareSavedLogs(ReadSavedLog(older), ReadSavedLog(newer));
    std::string said;
    for (const auto& d : comparison.differences) said += DifferenceLine(d) + "\n";
    EXPECT_EQ(said,
              "Memory Details / Physical Memory / Total Memory: 8.00 GB \xE2\x86\x92 16.0 GB\n"
              "Connection Details / IP Address: ip-1 \xE2\x86\x92 ip-2\n");
}

namespace {

// Placeholders without their numbers: two copies that differ only there are the same text.
std::string Unnumbered(std::string text) {
    static const std::regex placeholder(
        R"(\b(computer|user|domain|ip|email|company-id|company-name|accpac-user|server|owner|organisation|name)-\d+)");
    return std::regex_replace(text, placeholder, "$1-N");
}

const Redaction::OwnWords kOwn{"Nimbrel", "Brindle Works", "support@brindleworks.example"};

std::string Golden() { return test::readFile(std::string(NIMBREL_TEST_FIXTURES_DIR) + "/golden/NB-run.log"); }

}  // namespace

// The report's own words stay whatever the workstation's values are: the copy of a log whose values are
// words of the report reads as the copy of the same log with ordinary values.
TEST(Redaction, TheReportsOwnWordsStayWhateverTheValues) {
    const std::string golden = Golden();
    // The golden log's values, each standing where only a value stands.
    struct Field {
        PersonalKind kind;
        const char* value;
    };
    const Field fields[] = {{PersonalKind::Computer, "TESTPC"},
                            {PersonalKind::User, "tester"},
                            {PersonalKind::Domain, "EXAMPLE"},
                            {PersonalKind::Domain, "example.test"}};
    auto hidden = [&](const std::string& text, const std::vector<std::string>& values) {
        Redaction r(kOwn);
        for (size_t i = 0; i < values.size(); ++i) r.add(fields[i].kind, values[i]);
        r.addByPlace(text);
        return r.apply(text);
    };
    const std::vector<std::string> ordinary = {"TESTPC", "tester", "EXAMPLE", "example.test"};
    const std::string expected = Unnumbered(hidden(golden, ordinary));
    ASSERT_EQ(expected.find("TESTPC"), std::string::npos);
    const char* words[] = {"Memory",     "General",   "Yes",          "No",         "GB",       "TB",
                           "hh",         "mm",        "Installed",    "installed",  "Database", "Nimbrel",
                           "NB",         "support",   "brindleworks", "Brindle",    "Works",    "Version",
                           "Total",      "Available", "Load",         "Details",    "Software", "Settings",
                           "Options",    "Session",   "Log",          "Time",       "Name",     "Computer",
                           "Connection", "Domain",    "User",         "Physical",   "Virtual",  "Pagefile",
                           "Crystal",    "Reports",   "Runtime",      "Excel",      "Outlook",  "Word",
                           "Access",     "Startup",   "Activation",   "Processing", "Acronym",  "Website",
                           "Executable", "Product",   "Description",  "Logs",       "File",     "Address",
                           "IP",         "External",  "Not",          "Mhz",        "bit",      "Operating",
                           "System",     "Type",      "ACCPAC",       "active",     "company",  "LogTimers",
                           "EmailTo",    "AutoSend",  "created",      "from",       "Owner"};
    for (size_t field = 0; field < std::size(fields); ++field) {
        for (const char* word : words) {
            std::vector<std::string> values = ordinary;
            values[field] = word;
            // The same log with the word where the value stood, and only there.
            std::string text = golden;
            const std::string row = field == 0   ? "Computer Name\t\t: "
                                    : field == 3 ? "Domain Name\t\t\t: "
                                                 : "Domain\\User\t\t\t: ";
            const size_t at = text.find(row + (field == 1 ? "EXAMPLE\\" : ""));
            ASSERT_NE(at, std::string::npos);
            const size_t value = text.find(ordinary[field], at + row.size());
            text.replace(value, ordinary[field].size(), word);
            EXPECT_EQ(Unnumbered(hidden(text, values)), expected) << word << " as " << ordinary[field];
        }
    }
}

TEST(Redaction, AUncServerAnywhereInAPathAndTheUsersOwnFolderAreHiddenByTheirPlace) {
    Redaction r(kOwn);
    const std::string text =
        "Shared Data Path\t\t: /home/k/.wine/\\\\ORION-FS\\ACCPAC\\SHARED\\\r\n"
        "Programs Path\t\t: //ACME-NAS/Sage300\r\n"
        "Program Folder\t\t: C:\\Users\\k\\AppData\\Nimbrel\r\n"
        "Settings File\t\t: /home/Ann Lee/nimbrel/Nimbrel.ini\r\n"
        "Logs Folder\t\t: C:\\Users\\Public\\Logs\r\n"
        "Free text\t\t: k is a letter, \\\\\\\\not\\a\\server\r\n";
    r.addByPlace(text);
    EXPECT_EQ(r.apply(text),
              "Shared Data Path\t\t: /home/user-1/.wine/\\\\server-1\\ACCPAC\\SHARED\\\r\n"
              "Programs Path\t\t: //server-2/Sage300\r\n"
              "Program Folder\t\t: C:\\Users\\user-1\\AppData\\Nimbrel\r\n"
              "Settings File\t\t: /home/user-2/nimbrel/Nimbrel.ini\r\n"
              "Logs Folder\t\t: C:\\Users\\Public\\Logs\r\n"
              "Free text\t\t: k is a letter, \\\\\\\\not\\a\\server\r\n");
}

TEST(Redaction, CaseAndWordBoundsFollowUnicodeLettersAndDigits) {
    Redaction r(kOwn);
    r.add(PersonalKind::User, "\xC3\x98stlund");  // Østlund
    r.add(PersonalKind::Computer, "ORION");
    r.add(PersonalKind::CompanyId, "SAMLTD");
    r.add(PersonalKind::Address, "10.0.0.1");
    r.add(PersonalKind::Owner, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");  // Иван
    const Case cases[] = {
        {"Path\t: C:\\Users\\\xC3\xB8stlund\\x\r\n", "Path\t: C:\\Users\\user-1\\x\r\n"},  // østlund
        {"ORION\xE2\x80\x93old\r\n", "computer-1\xE2\x80\x93old\r\n"},                     // en dash
        {"\xC3\x98stlund\xE2\x80\x99s\r\n", "user-1\xE2\x80\x99s\r\n"},                    // ’s
        {"\xC2\xAB"
         "SAMLTD\xC2\xBB\r\n",
         "\xC2\xAB"
         "company-id-1\xC2\xBB\r\n"},  // «»
        {"ip_10.0.0.1\r\n", "ip_ip-1\r\n"},
        {"\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\r\n", "owner-1\r\n"},  // иван
        // Inside a longer word of any script, a value is part of it.
        {"ORION\xC3\xA9 \xC3\xA9ORION ORION\xD0\xB4\r\n", "ORION\xC3\xA9 \xC3\xA9ORION ORION\xD0\xB4\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(r.apply(c.text), c.redacted) << c.text;
}

TEST(Redaction, ValuesShapedLikePlaceholdersAreHiddenAndNoPlaceholderSpellsAValue) {
    Redaction r(kOwn);
    r.add(PersonalKind::Computer, "user-1");
    r.add(PersonalKind::User, "Bob");
    r.add(PersonalKind::Server, "computer-2");
    r.add(PersonalKind::Computer, "ORION");
    EXPECT_EQ(
        r.apply(
            "Computer Name\t\t: user-1\r\nUser\t\t: Bob\r\nServer Name\t: computer-2\r\nHost\t: ORION\r\n"),
        "Computer Name\t\t: computer-1\r\nUser\t\t: user-2\r\nServer Name\t: server-1\r\nHost\t: "
        "computer-3\r\n");
}

TEST(Redaction, AMapIsTakenOnlyWhereItsLinesAreValuesARunWouldRecord) {
    const std::string junk(3 << 20, 'x');
    Redaction r(kOwn);
    r.seed(
        "organisation-2\tYes\r\n"                       // a report word: taken, yet flags stay flags
        "computer-1\tORION\r\nuser-4\tORION\r\n"        // one value, two placeholders: neither
        "user-5\t   \r\nuser-6\t\r\nuser-7\t Pad \r\n"  // blank, empty, not as a run records it
        "computer-2147483647\tBIGPC\r\ncomputer-1000000\tBIGPC2\r\n"  // numbers past the bound
        "computer-999999\tLASTPC\r\n"
        "user-8\t" +
        junk + "\r\n");
    std::vector<std::string> taken;
    for (const auto& e : r.entries()) taken.push_back(e.placeholder() + "=" + e.value);
    EXPECT_EQ(taken, (std::vector<std::string>{"organisation-2=Yes", "computer-999999=LASTPC"}));
    EXPECT_EQ(r.apply("LogTimers\t\t\t: Yes\r\nRemote Connection\t: Yes\r\n"),
              "LogTimers\t\t\t: Yes\r\nRemote Connection\t: Yes\r\n");
    // Numbering goes on below the bound, never past it.
    r.add(PersonalKind::Computer, "ORION");
    r.add(PersonalKind::Computer, "BIGPC");
    EXPECT_EQ(r.apply("ORION BIGPC LASTPC\r\n"), "computer-1 computer-2 computer-999999\r\n");
}

TEST(Redaction, AMapAtItsCapCostsTheSameAndTheNextMapStaysWithinIt) {
    std::string map = "heading\r\n";
    for (int i = 1; i <= 3 * static_cast<int>(Redaction::kMaxEntries); ++i)
        map += "organisation-" + std::to_string(i) + "\tOld Company Number " + std::to_string(i) + "\r\n";
    Redaction r(kOwn);
    r.seed(map);
    EXPECT_EQ(r.entries().size(), Redaction::kMaxEntries);
    r.add(PersonalKind::Computer, "ORION");
    r.add(PersonalKind::Organisation, "Old Company Number 7");  // met again
    const std::string next = r.mapText("NB-1.log");
    EXPECT_LE(next.size(), Redaction::kMapCapBytes);
    // This run's values first, then what still fits of the carried ones.
    EXPECT_NE(next.find("stand for.", 0), std::string::npos);
    EXPECT_EQ(next.substr(next.find('\n') + 1, 55),
              "organisation-7\tOld Company Number 7\r\ncomputer-1\tORION\r\n");
    EXPECT_EQ(std::count(next.begin(), next.end(), '\n') - 1, static_cast<long>(Redaction::kMaxEntries));
    Redaction again(kOwn);
    again.seed(next);
    EXPECT_EQ(again.entries().size(), Redaction::kMaxEntries);
}
