// The module catalogue: reading modules.dat text and looking keys up.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/module_catalogue.h"
#include "core/procedure.h"
#include "core/text.h"
#include "sessionlog/accpac/custom.h"
#include "startup/startup.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

namespace {

// Lines as "number:key|desc" or "number:!text" for a line without a comma.
std::vector<std::string> shown(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& l : ParseCatalogue(text))
        out.push_back(std::to_string(l.number) + ":" +
                      (l.row ? l.row->key + "|" + l.row->desc : "!" + l.text));
    return out;
}

struct ParseCase {
    const char* name;
    const char* text;
    std::vector<std::string> lines;
};

class CatalogueText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CatalogueText, SplitsAtCrLfAndCommas) { EXPECT_EQ(shown(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueText,
    ::testing::Values(
        ParseCase{"TwoLines",
                  "GL,General Ledger\r\nAR,Accounts Receivable\r\n",
                  {"1:GL|General Ledger", "2:AR|Accounts Receivable"}},
        ParseCase{"FinalLineWithoutLineEndIsNotRead",
                  "GL,General Ledger\r\nAR,Accounts Receivable",
                  {"1:GL|General Ledger"}},
        ParseCase{"NoLineEndAtAll", "GL,General Ledger", {}}, ParseCase{"Empty", "", {}},
        ParseCase{"FurtherFieldsIgnored", "GL,General Ledger,66A,x\r\n", {"1:GL|General Ledger"}},
        ParseCase{"CommaEndsTheDescription", "OE,Order Entry, Invoicing\r\n", {"1:OE|Order Entry"}},
        ParseCase{"EmptyDescription", "XX,\r\n", {"1:XX|"}},
        ParseCase{"SpacesKept", " GL , General Ledger \r\n", {"1: GL | General Ledger "}},
        ParseCase{"QuotesAreCharacters", "\"GL\",\"General Ledger\"\r\n", {"1:\"GL\"|\"General Ledger\""}},
        ParseCase{"LineWithoutComma",
                  "GL,General Ledger\r\nbroken\r\nAR,Accounts Receivable\r\n",
                  {"1:GL|General Ledger", "2:!broken", "3:AR|Accounts Receivable"}},
        ParseCase{
            "EmptyLineBeforeTheLastLineEnd", "GL,General Ledger\r\n\r\n", {"1:GL|General Ledger", "2:!"}},
        ParseCase{"BareLfIsNoLineEnd",
                  "GL,General Ledger\nAR,Accounts Receivable\r\n",
                  {"1:GL|General Ledger\nAR"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleCatalogue, LooksKeysUpInAnyLetterCaseAndWithoutTrailingSpaces) {
    ModuleCatalogue c;
    c.create();
    c.add({"GL      ", "General Ledger"});
    c.add({"ar", "Accounts Receivable"});
    c.add({"O'K", "Apostrophe"});
    EXPECT_EQ(c.lookup("GL"), "General Ledger");
    EXPECT_EQ(c.lookup("gl  "), "General Ledger");
    EXPECT_EQ(c.lookup("AR"), "Accounts Receivable");
    EXPECT_EQ(c.lookup("O'K"), "Apostrophe");
    EXPECT_EQ(c.lookup("O"), std::nullopt);
    EXPECT_EQ(c.lookup(" GL"), std::nullopt);  // leading spaces count
    EXPECT_EQ(c.lookup(""), std::nullopt);
}

TEST(ModuleCatalogue, TheFirstRowOfAKeyWinsAndLongValuesStayWhole) {
    ModuleCatalogue c;
    c.add({"ZZ", "Last"});
    c.add({"GL", "First General Ledger"});
    c.add({"AA", "First"});
    c.add({"gl", "Second General Ledger"});
    c.add({"LONGERKEY1", std::string(70, 'd')});
    EXPECT_EQ(c.lookup("GL"), "First General Ledger");
    EXPECT_EQ(c.lookup("ZZ"), "Last");
    EXPECT_EQ(c.lookup("LONGERKEY1"), std::string(70, 'd'));
    EXPECT_EQ(c.lookup("LONGERKE"), std::nullopt);
    EXPECT_EQ(c.size(), 5u);
}

TEST(CatalogueCodePage, Utf8StaysAndWindows1252IsConverted) {
    EXPECT_EQ(TextAsUtf8("GL,Grand livre g\xC3\xA9n\xC3\xA9ral\r\n"),
              "GL,Grand livre g\xC3\xA9n\xC3\xA9ral\r\n");
    EXPECT_EQ(TextAsUtf8("GL,Grand livre g\xE9n\xE9ral \x80\r\n"),
              "GL,Grand livre g\xC3\xA9n\xC3\xA9ral \xE2\x82\xAC\r\n");
    EXPECT_EQ(TextAsUtf8("\xC3"), "\xC3\x83");  // cut short: not UTF-8
}

// Through the procedures, with the catalogue beside the program.
struct Catalogue : AppFixture {
    Catalogue() { primeFacts(); }
    void dat(const std::string& text) { writeFile(dir.file("modules.dat"), text); }
};

TEST(CatalogueFile, LoadingTwiceDoesNotDoubleTheRows) {
    Catalogue f;
    f.dat("GL,General Ledger\r\nAR,Accounts Receivable\r\nAP,Accounts Payable\r\n");
    modCustom::CreateModulesRecordSet(f.app);
    modCustom::ReadCSVFile(f.app, "modules.dat");
    modCustom::ReadCSVFile(f.app, "modules.dat");
    EXPECT_EQ(f.app.accpac.catalogue.size(), 3u);
    f.dat("GL,Grand Livre\r\n");
    modCustom::ReadCSVFile(f.app, "modules.dat");
    EXPECT_EQ(f.app.accpac.catalogue.size(), 1u);
    EXPECT_EQ(f.app.accpac.catalogue.lookup("GL"), "Grand Livre");
    EXPECT_EQ(f.app.accpac.catalogue.lookup("AR"), std::nullopt);
    EXPECT_TRUE(f.ui.boxes.empty());
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(CatalogueFile, AMissingFileLeavesTheCatalogueAsItWas) {
    Catalogue f;
    f.dat("GL,General Ledger\r\n");
    modCustom::ReadCSVFile(f.app, "modules.dat");
    std::filesystem::remove(f.dir.file("modules.dat"));
    modCustom::ReadCSVFile(f.app, "modules.dat");
    EXPECT_EQ(f.app.accpac.catalogue.lookup("GL"), "General Ledger");
    EXPECT_TRUE(f.ui.boxes.empty());
}

TEST(CatalogueFile, OnlyModulesDatFillsTheCatalogue) {
    Catalogue f;
    writeFile(f.dir.file("other.dat"), "GL,General Ledger\r\n");
    writeFile(f.dir.file("MODULES.DAT"), "GL,General Ledger\r\n");
    modCustom::ReadCSVFile(f.app, "other.dat");
    modCustom::ReadCSVFile(f.app, "MODULES.DAT");
    EXPECT_EQ(f.app.accpac.catalogue.size(), 0u);
}

TEST(CatalogueFile, ALineWithoutACommaIsReportedAndIgnoreGoesOn) {
    Catalogue f;
    f.dat("GL,General Ledger\r\nbroken line\r\nAR,Accounts Receivable\r\n");
    f.ui.answers = {answer::kIgnore};
    modCustom::ReadCSVFile(f.app, "modules.dat");
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    const std::string& box = f.ui.boxes[0].text;
    EXPECT_NE(box.find("Module/Function: Nimbrel.modCustom.ReadCSVFile\r\n"), std::string::npos) << box;
    EXPECT_NE(box.find("Error Number: 9\r\n"), std::string::npos) << box;
    EXPECT_NE(box.find("line 2 of " + f.dir.file("modules.dat") + " has no comma (\"broken line\")"),
              std::string::npos)
        << box;
    EXPECT_EQ(f.app.accpac.catalogue.lookup("AR"), "Accounts Receivable");
    EXPECT_EQ(f.app.accpac.catalogue.size(), 2u);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(CatalogueFile, AbortStopsReadingAtTheBadLine) {
    Catalogue f;
    f.dat("GL,General Ledger\r\n\r\nAR,Accounts Receivable\r\n");
    f.ui.answers = {answer::kAbort};
    modCustom::ReadCSVFile(f.app, "modules.dat");
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.app.accpac.catalogue.size(), 1u);
    EXPECT_EQ(f.app.accpac.catalogue.lookup("AR"), std::nullopt);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

}  // namespace

namespace {
// The lines a splitter gives for text fed in pieces of the given size, as "number:text" ("!" marks a
// line longer than the cap).
std::vector<std::string> fedInPieces(std::string_view text, size_t piece) {
    std::vector<std::string> out;
    CatalogueLineSplitter splitter;
    for (size_t at = 0; at < text.size(); at += piece)
        splitter.feed(text.substr(at, piece), [&](size_t number, std::string_view line, bool tooLong) {
            out.push_back(std::to_string(number) + ":" + (tooLong ? "!" : "") + std::string(line));
        });
    return out;
}
}  // namespace

TEST(CatalogueStream, PiecesOfAnySizeGiveTheSameLines) {
    const std::string text = "GL,General Ledger\r\nbare\nLF\r\n\r\n\r\rAR,x\r\n" +
                             std::string(kMaxCatalogueLineBytes + 10, 'y') + "\r\nAP,z\r\nnot read";
    const auto whole = fedInPieces(text, text.size());
    ASSERT_EQ(whole, (std::vector<std::string>{"1:GL,General Ledger", "2:bare\nLF", "3:", "4:\r\rAR,x",
                                               "5:!" + std::string(kMaxCatalogueLineBytes, 'y'), "6:AP,z"}));
    for (size_t piece = 1; piece < 40; ++piece) EXPECT_EQ(fedInPieces(text, piece), whole) << piece;
}

TEST(CatalogueStream, ALineOfTheCapIsReadWholeAndOneMoreIsTooLong) {
    const std::string atCap(kMaxCatalogueLineBytes - 1, 'k');  // with its CR, the cap
    EXPECT_EQ(fedInPieces(atCap + "\r\n", 7), std::vector<std::string>{"1:" + atCap});
    EXPECT_EQ(fedInPieces(atCap + "kk\r\n", 7), std::vector<std::string>{"1:!" + atCap + "k"});
}
