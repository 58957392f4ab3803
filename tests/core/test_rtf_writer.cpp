// The RTF writer's runs: what each change of bold, size and colour writes, that a format going back
// to the normal one is written back, and how text is escaped. Each case is checked twice: the exact
// body (the writer writes only what changes) and what a reader of the file sees.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/rtf_writer.h"
#include "core/session_log.h"
#include "support/case_names.h"
#include "support/rtf_reader.h"

namespace nimbrel {
namespace {

constexpr uint32_t kBlue = 0x0000FF;

// The writer's three calls, as steps of a table.
struct Para {
    int indentTwips;
};
struct Text {
    std::string utf8;
    TextFormat format;
};
struct Mark {  // the format of a paragraph mark
    TextFormat format;
};
using Step = std::variant<Para, Text, Mark>;

TextFormat plain() { return {}; }
TextFormat bold() { return {.bold = true}; }
TextFormat red() { return {.colour = kRed}; }
TextFormat boldRed() { return {.bold = true, .colour = kRed}; }
TextFormat points(int pt) { return {.fontHalfPoints = pt * 2}; }

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string body;                    // what follows the header, without the closing brace
    std::vector<uint32_t> colours = {};  // the colours the text uses besides red
};

std::string words(const Case& c) { return c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.name << '"'; }

const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\uc1\\f0";

const std::vector<Case> kCases = {
    {"plain text writes its size once",
     {Para{0}, Text{"Session Date", plain()}},
     "\\pard\\li0\\fs20 Session Date"},
    {"the same format twice writes no control word",
     {Para{0}, Text{"Computer", plain()}, Text{" Name", plain()}},
     "\\pard\\li0\\fs20 Computer Name"},
    {"bold on then off",
     {Para{0}, Text{"== Banner ==", bold()}, Text{" row", plain()}},
     "\\pard\\li0\\b\\fs20 == Banner ==\\b0  row"},
    {"red then the normal colour again",
     {Para{0}, Text{"*** warning ***", red()}, Text{"Company", plain()}},
     "\\pard\\li0\\fs20\\cf1 *** warning ***\\cf0 Company"},
    {"bold red then plain turns both off",
     {Para{0}, Text{"MS-SQL", boldRed()}, Text{" Version", plain()}},
     "\\pard\\li0\\b\\fs20\\cf1 MS-SQL\\b0\\cf0  Version"},
    {"red off and on again",
     {Para{0}, Text{"a", red()}, Text{"b", plain()}, Text{"c", red()}},
     "\\pard\\li0\\fs20\\cf1 a\\cf0 b\\cf1 c"},
    {"the reader default size is not written until it changes",
     {Para{0}, Text{"twelve", points(12)}, Text{"eight", points(8)}, Text{"twelve", points(12)}},
     "\\pard\\li0 twelve\\fs16 eight\\fs24 twelve"},
    {"every attribute at once and back",
     {Para{0}, Text{"x", {.bold = true, .fontHalfPoints = 28, .colour = kRed}}, Text{"y", plain()}},
     "\\pard\\li0\\b\\fs28\\cf1 x\\b0\\fs20\\cf0 y"},
    {"a second colour has its own table entry",
     {Para{0}, Text{"blue", {.colour = kBlue}}, Text{"red", red()}, Text{"plain", plain()}},
     "\\pard\\li0\\fs20\\cf2 blue\\cf1 red\\cf0 plain",
     {kBlue}},
    {"empty text changes nothing", {Para{0}, Text{"", boldRed()}, Text{"a", plain()}}, "\\pard\\li0\\fs20 a"},
    {"a paragraph mark takes the format before the indent",
     {Para{0}, Text{"== Title ==", bold()}, Mark{plain()}, Para{200}, Text{"Row", plain()}},
     "\\pard\\li0\\b\\fs20 == Title ==\\b0\\par\r\n\\pard\\li200 Row"},
    {"red across a paragraph end then normal",
     {Para{0}, Text{"warn", red()}, Mark{red()}, Para{200}, Text{"next", plain()}},
     "\\pard\\li0\\fs20\\cf1 warn\\par\r\n\\pard\\li200\\cf0 next"},
    {"braces backslashes and tabs are escaped",
     {Para{0}, Text{"{a}\\b\tc", plain()}},
     "\\pard\\li0\\fs20 \\{a\\}\\\\b\\tab c"},
    {"control characters are hex escapes",
     {Para{0}, Text{"a\x01z\x1f", plain()}},
     "\\pard\\li0\\fs20 a\\'01z\\'1f"},
    {"non-ASCII is a Unicode escape with one fallback",
     {Para{0}, Text{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", plain()}},
     "\\pard\\li0\\fs20 \\u233?\\u8364?\\u-10179?\\u-8704?"},
    {"an escape after a control word keeps its delimiter",
     {Para{0}, Text{"x", plain()}, Text{"\\y", bold()}},
     "\\pard\\li0\\fs20 x\\b \\\\y"},
};

std::string write(const Case& c) {
    RtfWriter w("Arial", c.colours, 0);
    for (const Step& s : c.steps) {
        if (const auto* p = std::get_if<Para>(&s)) w.paragraph(p->indentTwips);
        if (const auto* t = std::get_if<Text>(&s)) w.text(t->utf8, t->format);
        if (const auto* m = std::get_if<Mark>(&s)) w.characterFormat(m->format);
    }
    return w.finish();
}

// What a reader sees of one character.
struct Look {
    unsigned char byte;
    bool bold;
    uint32_t colour;
    int halfPoints;
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "{'" << l.byte << "'" << (l.bold ? " bold" : "") << " colour " << std::hex << l.colour
              << std::dec << " size " << l.halfPoints << "}";
}

// Byte by byte: both sides are UTF-8, and the line ends of paragraphs are left out.
void addLooks(std::vector<Look>& out, const std::string& text, bool b, uint32_t colour, int halfPoints) {
    for (unsigned char ch : text)
        if (ch != '\r' && ch != '\n') out.push_back({ch, b, colour, halfPoints});
}

std::vector<Look> expectedLooks(const Case& c) {
    std::vector<Look> out;
    for (const Step& s : c.steps)
        if (const auto* t = std::get_if<Text>(&s))
            addLooks(out, t->utf8, t->format.bold, t->format.colour, t->format.fontHalfPoints);
    return out;
}

std::vector<Look> readLooks(const std::string& rtf) {
    std::vector<Look> out;
    for (const test::RtfRun& r : test::readRtf(rtf).runs)
        addLooks(out, r.text, r.bold, r.colour, r.fontHalfPoints);
    return out;
}

class RtfWriterRuns : public testing::TestWithParam<Case> {};

TEST_P(RtfWriterRuns, WriteOnlyWhatChangesAndReadBackAsWritten) {
    const Case& c = GetParam();
    const std::string rtf = write(c);
    ASSERT_TRUE(rtf.starts_with(c.colours.empty() ? kHeader : kHeader.substr(0, kHeader.find("{\\colortbl"))))
        << rtf;
    const size_t body = rtf.find("\\uc1\\f0") + 7;
    EXPECT_EQ(rtf.substr(body, rtf.size() - body - 1), c.body);
    EXPECT_EQ(rtf.back(), '}');
    // Independently of the bytes: every character has the bold, colour and size it was written with.
    EXPECT_EQ(readLooks(rtf), expectedLooks(c));
}

INSTANTIATE_TEST_SUITE_P(Table, RtfWriterRuns, testing::ValuesIn(kCases), test::CaseNames(words));

TEST(RtfWriterColours, TableHoldsRedFirstThenEachOtherColourOnce) {
    RtfWriter w("Arial", {kBlue, kRed, 0x00FF00, kBlue, 0}, 0);
    const test::RtfDocument doc = test::readRtf(w.finish());
    EXPECT_EQ(doc.colours, (std::vector<uint32_t>{0, kRed, kBlue, 0x00FF00}));
}

// The same through the Session Log, whose line ends make the paragraphs: a warning in red and the
// rows after it in the normal colour again.
TEST(SessionLogRtfColours, AfterRedTheNormalColourReadsBack) {
    SessionLog log;
    log.setBold(true);
    log.append("== MS Office ==\r\n");
    log.setBold(false);
    log.setIndent(200);
    log.setColour(kRed);
    log.append("MS-SQL Version\t\t: Not installed\r\n");
    log.setColour(0);
    log.append("Excel Version\t\t: 16.0\r\n");
    log.setFontSize(12);
    log.append("Word Version\t\t: 16.0");
    const test::RtfDocument doc = test::readRtf(log.rtf());
    std::vector<Look> want, got;
    for (const TextRun& r : log.runs())
        addLooks(want, r.text, r.format.bold, r.format.colour, r.format.fontHalfPoints);
    for (const test::RtfRun& r : doc.runs) addLooks(got, r.text, r.bold, r.colour, r.fontHalfPoints);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace nimbrel
