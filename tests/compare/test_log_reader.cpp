// Saved logs read back: every row a run wrote returns with its value; logs of other versions, cut off
// or not logs at all are read as far as they go.
#include <gtest/gtest.h>

#include <set>

#include "compare/log_reader.h"
#include "core/settings.h"
#include "support/case_names.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using nimbrel::test::readFile;
using nimbrel::test::SavedRuns;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        auto lf = text.find("\r\n", pos);
        if (lf == std::string::npos) lf = text.size();
        lines.push_back(text.substr(pos, lf - pos));
        pos = lf + 2;
    }
    return lines;
}

bool isRuleOrBlank(const std::string& l) {
    return l.empty() || l == std::string(80, '=') || l == std::string(80, '-');
}

}  // namespace

TEST(SavedLogReader, EveryRowOfASavedRunComesBackWithItsValue) {
    SavedRuns r;
    const std::string text = readFile(r.run());
    const SavedLog log = ReadSavedLog(text);
    ASSERT_TRUE(log.isLog);
    EXPECT_TRUE(log.complete);
    EXPECT_EQ(log.product, "Nimbrel");
    EXPECT_EQ(log.version, App::fullVersion());

    // Each line of the file is one row or one banner, and each row rebuilt is its line.
    std::multiset<std::string> written, rebuilt;
    size_t banners = 0;
    for (const auto& l : linesOf(text)) {
        if (isRuleOrBlank(l)) continue;
        if (l.rfind("== ", 0) == 0) {
            ++banners;
            continue;
        }
        written.insert(l);
    }
    for (const auto& s : log.sections) {
        for (const auto& row : s.rows) {
            switch (row.kind) {
                case RowKind::Detail: {
                    // The TABs between label and colon are the writer's layout; the line holds them.
                    std::string line;
                    for (const auto& w : written)
                        if (w.rfind(row.label, 0) == 0 && w.size() >= row.value.size() + 2 &&
                            w.compare(w.size() - row.value.size() - 2, std::string::npos, ": " + row.value) ==
                                0 &&
                            w.find_first_not_of('\t', row.label.size()) == w.size() - row.value.size() - 2)
                            line = w;
                    if (line.empty() && written.count(row.label + ": " + row.value))
                        line = row.label + ": " + row.value;
                    EXPECT_FALSE(line.empty()) << row.label << " = " << row.value;
                    rebuilt.insert(line);
                    break;
                }
                case RowKind::Numbered:
                    rebuilt.insert(row.label + "\t" + row.value);
                    break;
                case RowKind::Notice:
                    rebuilt.insert("*** " + row.value + " ***");
                    break;
                case RowKind::Heading:
                case RowKind::Text:
                    rebuilt.insert(row.value);
                    break;
            }
        }
    }
    EXPECT_EQ(rebuilt, written);
    EXPECT_EQ(log.sections.size(), banners + 1);  // and the header's

    // Values the run knows, where the reader finds them.
    EXPECT_EQ(log.sections.front().title, SavedLog::kHeaderSection);
    EXPECT_EQ(log.find("Computer Details", "Computer Name")->value, "TESTPC");
    EXPECT_EQ(log.find("Memory Details", "Total Memory", "Physical Memory")->value, "8.00 GB");
    EXPECT_EQ(log.find("Memory Details", "Total Memory", "Pagefile Memory")->value, "12.0 GB");
    EXPECT_EQ(log.find("Software Settings", "AutoSend", "[General]")->value, "No");
    EXPECT_EQ(log.find("Session Log", "Session Date")->value, "24/12/2026 09:30:15");
    const ReportSection* modules = nullptr;
    for (const auto& s : log.sections)
        if (s.name() == "ACCPAC Modules in Active Company") modules = &s;
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->count(), 2);
    ASSERT_EQ(modules->rows.size(), 2u);
    EXPECT_EQ(modules->rows[1].label, "2.");
    EXPECT_EQ(modules->rows[1].value, "Accounts Receivable");
}

TEST(SavedLogReader, TheGoldenRunReadsWhole) {
    const SavedLog log = ReadSavedLog(readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log"));
    ASSERT_TRUE(log.isLog);
    EXPECT_TRUE(log.complete);
    EXPECT_EQ(log.find("Connection Details", "Domain\\User")->value, "EXAMPLE\\tester");
    EXPECT_EQ(log.find("Computer Details", "OS Name")->value, " ");
    EXPECT_EQ(log.find("Computer Details", "Owner")->value, "");
    EXPECT_EQ(log.find("Session Log", "Website")->value, "<URL>");
    // The notice stays with the section it follows.
    bool notice = false;
    for (const auto& row : log.sections[5].rows)
        notice |= row.kind == RowKind::Notice &&
                  row.value == "ACCPAC is not installed or there was no active company";
    EXPECT_EQ(log.sections[5].name(), "Connection Details");
    EXPECT_TRUE(notice);
}

// Texts from elsewhere: what the reader makes of each.
struct ReadCase {
    const char* name;
    std::string text;
    bool isLog, complete;
    size_t rows;  // in all sections
};

const std::string kRule(80, '='), kThin(80, '-');
const std::string kHead = kRule + "\r\nNimbrel Session Log\t\t: Version: 2027.2.0.1\r\n" + kRule + "\r\n";
const std::string kFoot =
    kRule + "\r\nThis Session Log was created by Nimbrel from Brindle Works\r\nWebsite: x\r\n" + kRule;

class SavedLogTexts : public testing::TestWithParam<ReadCase> {};

TEST_P(SavedLogTexts, AreReadAsFarAsTheyGo) {
    const ReadCase& c = GetParam();
    const SavedLog log = ReadSavedLog(c.text);
    EXPECT_EQ(log.isLog, c.isLog);
    EXPECT_EQ(log.complete, c.complete);
    EXPECT_EQ(log.rowCount(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedLogTexts,
    testing::Values(
        ReadCase{"a later version's section and row are kept",
                 kHead + "\r\n== Disk Details ==\r\nDisk C\t\t: 120 GB free\r\nNew Row\t: 1\r\n" + kFoot,
                 true, true, 5},
        ReadCase{"LF line ends",
                 "================================================================================\n"
                 "Nimbrel Session Log\t\t: Version: 1.0.0.0\n\n== A ==\nB\t: c\n",
                 true, false, 2},
        ReadCase{"cut off in the middle of a row",
                 kHead + "\r\n== Memory Details ==\r\nPhysical Memory\r\nTotal Memory\t\t: 8.0", true, false,
                 2},
        ReadCase{"cut off before the closing rule", kHead + kFoot.substr(0, kFoot.size() - 80), true, false,
                 3},
        ReadCase{"cut off inside the closing rule", kHead + kFoot.substr(0, kFoot.size() - 40), true, false,
                 3},
        ReadCase{"empty", "", false, false, 0},
        ReadCase{"a rule and nothing else", kRule + "\r\n", false, false, 0},
        ReadCase{"a text file", "root:x:0:0:root:/root:/bin/bash\n", false, false, 0},
        ReadCase{"rich text", "{\\rtf1\\ansi\\deff0 Nimbrel Session Log}", false, false, 0},
        ReadCase{"another program's header", kRule + "\r\nSomething else\t: 1\r\n", false, false, 0},
        ReadCase{"a byte order mark before it", "\xEF\xBB\xBF" + kHead + kFoot, true, true, 3}),
    nimbrel::test::CaseNames([](const ReadCase& c) { return std::string(c.name); }));
