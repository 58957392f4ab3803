#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/session_log.h"
#include "support/fake_platform.h"
#include "support/rtf_reader.h"

namespace nimbrel {
namespace {

using test::readRtf;
using test::RtfDocument;
using test::RtfRun;

std::string rule(char c) { return std::string(80, c) + "\r\n"; }

// One step of writing a log: a format change or an append.
using Step = std::function<void(SessionLog&)>;
Step put(std::string s) {
    return [s](SessionLog& log) { log.append(s); };
}
Step bold(bool on) {
    return [on](SessionLog& log) { log.setBold(on); };
}
Step indent(int twips) {
    return [twips](SessionLog& log) { log.setIndent(twips); };
}
Step colour(uint32_t rgb) {
    return [rgb](SessionLog& log) { log.setColour(rgb); };
}
Step size(int points) {
    return [points](SessionLog& log) { log.setFontSize(points); };
}
void run(SessionLog& log, const std::vector<Step>& steps) {
    for (const Step& s : steps) s(log);
}

void banner(SessionLog& log, const std::string& title, bool first = false) {
    log.setBold(true);
    log.append(std::string(first ? "" : "\r\n") + "== " + title + " ==\r\n");
    log.setBold(false);
    log.setIndent(200);
}

// A log in the shapes the report writes: header, sections with rows and nested rows, a warning, the
// footer.
void writeSampleLog(SessionLog& log) {
    log.setFontName("Arial, Regular");
    log.setBold(true);
    log.setFontSize(10);
    log.append(rule('=') + "Nimbrel Session Log\t\t: Version: 2026.1.0.4\r\n" + rule('='));
    log.setBold(false);
    log.setFontSize(10);
    log.append("Session Date\t\t\t: 05/01/2024 13:45:01\r\n" + rule('-'));
    banner(log, "Software Details", true);
    log.append("Product Name\t\t: Nimbrel\r\nExecutable\t\t\t: nimbrel\r\n");
    log.setIndent(0);
    banner(log, "ACCPAC Modules (Count: 2)");
    log.append("Installed\t\t\t: 2\r\n");
    log.setIndent(400);
    log.append("AP\t\t\t\t: Accounts Payable\r\n");
    log.append("AR\t\t\t\t: Accounts Receivable\r\n");
    log.setIndent(200);
    log.append("Catalogue\t\t\t: modules.dat\r\n");
    log.setIndent(0);
    banner(log, "ACCPAC Details");
    log.setBold(true);
    log.setColour(kRed);
    log.append("\r\n*** ACCPAC checking disabled ***\r\n");
    log.setBold(false);
    log.append("Company\t\t\t: SAMLTD\r\n");
    log.setIndent(0);
    log.setBold(true);
    log.append(rule('=') + "This Session Log was created by Nimbrel from Brindle Works\r\n" +
               "Website: https://www.brindleworks.example\r\n" + std::string(80, '='));
}

struct Line {
    std::string text;
    int indent;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{\"" << l.text << "\", " << l.indent << "}";
}

const std::vector<Line>& sampleLines() {
    static const std::vector<Line> lines = {
        {std::string(80, '='), 0},
        {"Nimbrel Session Log\t\t: Version: 2026.1.0.4", 0},
        {std::string(80, '='), 0},
        {"Session Date\t\t\t: 05/01/2024 13:45:01", 0},
        {std::string(80, '-'), 0},
        {"== Software Details ==", 0},
        {"Product Name\t\t: Nimbrel", 200},
        {"Executable\t\t\t: nimbrel", 200},
        {"", 0},
        {"== ACCPAC Modules (Count: 2) ==", 0},
        {"Installed\t\t\t: 2", 200},
        {"AP\t\t\t\t: Accounts Payable", 400},
        {"AR\t\t\t\t: Accounts Receivable", 400},
        {"Catalogue\t\t\t: modules.dat", 200},
        {"", 0},
        {"== ACCPAC Details ==", 0},
        {"", 200},
        {"*** ACCPAC checking disabled ***", 200},
        {"Company\t\t\t: SAMLTD", 200},
        {std::string(80, '='), 0},
        {"This Session Log was created by Nimbrel from Brindle Works", 0},
        {"Website: https://www.brindleworks.example", 0},
        {std::string(80, '='), 0},
    };
    return lines;
}

std::vector<Line> linesOf(const std::vector<Paragraph>& paragraphs) {
    std::vector<Line> out;
    for (const Paragraph& p : paragraphs) {
        Line l{"", p.indentTwips};
        for (const TextRun& r : p.runs) l.text += r.text;
        out.push_back(l);
    }
    return out;
}

std::vector<Line> linesOf(const RtfDocument& doc) {
    std::vector<Line> out;
    for (const auto& p : doc.paragraphs) out.push_back({p.text, p.indentTwips});
    return out;
}

// The format of every byte of the text, as the runs give it.
std::vector<TextFormat> formatPerByte(const std::vector<TextRun>& runs) {
    std::vector<TextFormat> out;
    for (const TextRun& r : runs) out.insert(out.end(), r.text.size(), r.format);
    return out;
}

// What a reader sees of each byte: bold, colour and size.
struct Look {
    bool bold;
    uint32_t colour;
    int halfPoints;
    bool operator==(const Look&) const = default;
};

std::vector<Look> looksOf(const std::vector<TextRun>& runs) {
    std::vector<Look> out;
    for (const TextRun& r : runs) {
        out.insert(out.end(), r.text.size(), Look{r.format.bold, r.format.colour, r.format.fontHalfPoints});
    }
    return out;
}

std::vector<Look> looksOf(const RtfDocument& doc) {
    std::vector<Look> out;
    for (const RtfRun& r : doc.runs)
        out.insert(out.end(), r.text.size(), Look{r.bold, r.colour, r.fontHalfPoints});
    return out;
}

const RtfRun* runWith(const RtfDocument& doc, const std::string& needle) {
    for (const RtfRun& r : doc.runs) {
        if (r.text.find(needle) != std::string::npos) return &r;
    }
    return nullptr;
}

std::string joined(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs) s += r.text;
    return s;
}

TEST(SessionLogPlainText, IsExactlyTheAppendedStrings) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"one row", {put("Product Name\t\t: Nimbrel\r\n")}, "Product Name\t\t: Nimbrel\r\n"},
        {"formats leave no trace",
         {bold(true), put("== Software Details ==\r\n"), bold(false), indent(200), colour(kRed), size(12),
          put("Executable\t\t\t: nimbrel\r\n"), indent(0)},
         "== Software Details ==\r\nExecutable\t\t\t: nimbrel\r\n"},
        {"line end split over two appends", {put("a\r"), bold(true), put("\nb")}, "a\r\nb"},
        {"empty appends add nothing", {put(""), put("x"), put("")}, "x"},
        {"no line end after the last rule",
         {put(rule('=')), put(std::string(80, '='))},
         rule('=') + std::string(80, '=')},
        {"characters special to RTF and non-ASCII kept as bytes",
         {put("{\\b} C:\\Logs\\ Zo\xC3\xAB \xE2\x82\xAC")},
         "{\\b} C:\\Logs\\ Zo\xC3\xAB \xE2\x82\xAC"},
        {"invalid UTF-8 kept as appended", {put("a\xFF"), put("\xE2\x82")}, "a\xFF\xE2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionLog log;
        run(log, c.steps);
        EXPECT_EQ(log.plainText(), c.expected);
        EXPECT_EQ(joined(log.runs()), c.expected);
        EXPECT_EQ(log.empty(), c.expected.empty());
    }
}

TEST(SessionLogRuns, CarryTheFormatInForceAtEachAppend) {
    SessionLog log;
    run(log, {bold(true), put("A"), put("B"), bold(false), indent(200), put("C"), colour(kRed), size(12),
              put("D")});
    const TextFormat boldA{.bold = true};
    const TextFormat indented{.indentTwips = 200};
    const TextFormat red{.indentTwips = 200, .fontHalfPoints = 24, .colour = kRed};
    EXPECT_EQ(formatPerByte(log.runs()), (std::vector<TextFormat>{boldA, boldA, indented, red}));
}

TEST(SessionLogParagraphs, IndentIsTheOneInForceAtTheLineEnd) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Line> expected;
    };
    const std::vector<Case> cases = {
        {"empty document", {}, {}},
        {"only empty appends", {put("")}, {}},
        {"last paragraph takes the indent at the end", {put("a\r\nb"), indent(400)}, {{"a", 0}, {"b", 400}}},
        {"indent changed before the line end applies to the row",
         {put("row"), indent(200), put("\r\n")},
         {{"row", 200}, {"", 200}}},
        {"text ending in CR LF ends with an empty paragraph",
         {indent(200), put("row\r\n"), indent(0)},
         {{"row", 200}, {"", 0}}},
        {"several rows in one append",
         {indent(200), put("a\r\nb\r\n"), indent(0), put("c")},
         {{"a", 200}, {"b", 200}, {"c", 0}}},
        {"line end split over two formats",
         {indent(200), put("row\r"), bold(true), put("\n== Next =="), indent(0)},
         {{"row", 200}, {"== Next ==", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionLog log;
        run(log, c.steps);
        EXPECT_EQ(linesOf(log.paragraphs()), c.expected);
        // The saved rich text shows the same paragraphs.
        const RtfDocument doc = readRtf(log.rtf());
        EXPECT_EQ(doc.text(), log.plainText());
        EXPECT_EQ(linesOf(doc), c.expected);
    }
}

TEST(SessionLogParagraphs, FollowBannerRowAndNestedRowShapes) {
    SessionLog log;
    writeSampleLog(log);
    EXPECT_EQ(linesOf(log.paragraphs()), sampleLines());
}

TEST(SessionLogRtf, ReadsBackAsTheSameTextAndIndents) {
    SessionLog log;
    writeSampleLog(log);
    test::TempDir dir;
    test::writeFile(dir.file("NB-20240105-134501.rtf"), log.rtf());
    const RtfDocument doc = test::readRtfFile(dir.file("NB-20240105-134501.rtf"));
    EXPECT_EQ(doc.text(), log.plainText());
    EXPECT_EQ(linesOf(doc), sampleLines());
    // Every character, line ends included, keeps its bold, colour and size.
    EXPECT_TRUE(looksOf(doc) == looksOf(log.runs()));
    EXPECT_EQ(doc.fonts, std::vector<std::string>{"Arial"});
}

TEST(SessionLogRtf, KeepsBoldBannersAndRedAfterAWarning) {
    SessionLog log;
    writeSampleLog(log);
    const RtfDocument doc = readRtf(log.rtf());
    struct Case {
        std::string text;
        bool bold;
        uint32_t colour;
    };
    const std::vector<Case> cases = {
        {"Nimbrel Session Log", true, 0},
        {"Session Date", false, 0},
        {"== Software Details ==", true, 0},
        {"Product Name", false, 0},
        {"== ACCPAC Details ==", true, 0},
        {"*** ACCPAC checking disabled ***", true, kRed},
        // Nothing sets the colour back: the rest of the log stays red.
        {"Company\t\t\t: SAMLTD", false, kRed},
        {"This Session Log was created by", true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RtfRun* r = runWith(doc, c.text);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->bold, c.bold);
        EXPECT_EQ(r->colour, c.colour);
    }
    for (const RtfRun& r : doc.runs) EXPECT_EQ(r.fontHalfPoints, 20) << r.text;
}

TEST(SessionLogRtf, WritesTheFontSizeOfEveryRun) {
    // 10 points must be written out: a reader's default is 12.
    for (int points : {10, 12, 8}) {
        SCOPED_TRACE(points);
        SessionLog log;
        log.setFontSize(points);
        log.append("Session Date\t\t\t: today\r\nnext");
        const RtfDocument doc = readRtf(log.rtf());
        ASSERT_FALSE(doc.runs.empty());
        for (const RtfRun& r : doc.runs) EXPECT_EQ(r.fontHalfPoints, points * 2);
        EXPECT_EQ(doc.fonts, std::vector<std::string>{"Arial"});
    }
}

TEST(SessionLogRtf, RoundTripsNonAsciiAsUnicodeEscapes) {
    const std::vector<std::string> texts = {
        "Zo\xC3\xAB",        // Zoë
        "\xE2\x82\xAC 100",  // €
        "\xF0\x9F\x98\x80",  // an emoji above U+FFFF
        "Owner\t\t\t: Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC\r\n\xF0\x9F\x98\x80 \xE2\x82\xAC",  // mixed, two
                                                                                              // lines
        "\xEF\xBF\xBF and \xC2\xA0",  // U+FFFF, no-break space
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        SessionLog log;
        log.append(t);
        const std::string rtf = log.rtf();
        for (char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "raw byte in the RTF";
        EXPECT_EQ(readRtf(rtf).text(), t);
    }
    // Readers expect signed 16-bit numbers and surrogate pairs.
    SessionLog log;
    log.append("\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_NE(log.rtf().find("\\u8364?\\u-10179?\\u-8704?"), std::string::npos);
}

TEST(SessionLogRtf, WritesInvalidUtf8AsReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"cut \xE2\x82", "cut " + fffd},  // sequence cut short at the end
        {"\xE2\x82"
         "A",
         fffd + "A"},                          // cut short before ASCII
        {"\xC0\xAF", fffd + fffd},             // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},  // an encoded surrogate
        {"\x80 lone continuation", fffd + " lone continuation"},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(expected);
        SessionLog log;
        log.append(in);
        EXPECT_EQ(readRtf(log.rtf()).text(), expected);
    }
}

TEST(SessionLogRtf, RoundTripsBracesAndBackslashes) {
    const std::vector<std::string> texts = {
        "{\\rtf1 not a document}",
        "Logs Folder\t\t: C:\\Program Files\\Harrow Desk\\Logs\\",
        "}{ \\par \\u8364? \\'e9 \\\\",
        "\\",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        SessionLog log;
        log.setBold(true);
        log.append(t);
        const RtfDocument doc = readRtf(log.rtf());
        EXPECT_EQ(doc.text(), t);
        EXPECT_EQ(doc.paragraphs.size(), 1u);
    }
}

TEST(SessionLogClear, EmptiesTheTextAndStartsAgainInTheDefaultFormat) {
    SessionLog log;
    run(log, {bold(true), indent(400), colour(kRed), size(12), put("*** warning ***\r\nrow")});
    const TextFormat before = TextFormat{};  // a red warning does not colour the next document
    log.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.plainText(), "");
    EXPECT_TRUE(log.runs().empty());
    EXPECT_TRUE(log.paragraphs().empty());
    EXPECT_EQ(log.format(), before);
    const RtfDocument empty = readRtf(log.rtf());
    EXPECT_EQ(empty.text(), "");
    EXPECT_TRUE(empty.paragraphs.empty());

    log.append("after\r\n");
    ASSERT_EQ(log.runs().size(), 1u);
    EXPECT_EQ(log.runs()[0].format, before);
    EXPECT_EQ(linesOf(log.paragraphs()), (std::vector<Line>{{"after", 0}, {"", 0}}));
}

// A pane that mirrors the document as a rich-text box would: inserted text at the caret, a new
// paragraph inheriting the indent, an indent change applied to the paragraph that holds the caret.
struct MirrorPane {
    std::vector<TextRun> runs;
    std::vector<Line> lines{{"", 0}};
    int clears = 0;

    SessionLog::Observer observer() {
        return {
            [this](std::string_view text, const TextFormat& f) {
                runs.push_back({std::string(text), f});
                for (size_t pos = 0;;) {
                    const size_t end = text.find("\r\n", pos);
                    lines.back().text += text.substr(pos, end - pos);
                    if (end == std::string_view::npos) break;
                    lines.push_back({"", lines.back().indent});
                    pos = end + 2;
                }
            },
            [this] {
                runs.clear();
                lines = {{"", lines.back().indent}};
                ++clears;
            },
            [this](int twips) { lines.back().indent = twips; },
        };
    }
};

TEST(SessionLogObserver, MirrorsTextFormatsAndIndents) {
    SessionLog log;
    MirrorPane pane;
    log.setObserver(pane.observer());
    writeSampleLog(log);
    EXPECT_EQ(joined(pane.runs), log.plainText());
    EXPECT_EQ(formatPerByte(pane.runs), formatPerByte(log.runs()));
    EXPECT_EQ(pane.lines, linesOf(log.paragraphs()));

    log.clear();
    EXPECT_EQ(pane.clears, 1);
    EXPECT_TRUE(pane.runs.empty());
    log.setIndent(200);
    log.append("Product Name\t\t: Nimbrel\r\n");
    log.setIndent(0);
    EXPECT_EQ(pane.lines, linesOf(log.paragraphs()));
}

TEST(RtfReader, ReadsOtherWritersControlWords) {
    // The shapes other writers produce: tables with extras, a skipped destination, groups that restore
    // the format, \plain, hex escapes, and Unicode with fallbacks of different lengths.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil Courier "
        "New;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Other Writer 1.0;}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1\r\n"
        "\\pard\\li200\\fs20 plain {\\b bold}\\tab after\\par\r\n"
        "\\pard\\cf2 blue\\plain  reset \\'e9\\'80\\u8364\\'3f\\uc2\\u20320 xx.\\par\r\n"
        "\\li400{\\cf1 red \\{x\\}\\\\}\r\n"
        "}";
    const RtfDocument doc = readRtf(rtf);
    EXPECT_EQ(doc.fonts, (std::vector<std::string>{"Arial", "Courier New"}));
    EXPECT_EQ(doc.colours, (std::vector<uint32_t>{0, 0xFF0000, 0x0000FF}));
    EXPECT_EQ(doc.text(),
              "plain bold\tafter\r\nblue reset \xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xE4\xBD\xA0.\r\nred {x}\\");
    EXPECT_EQ(linesOf(doc),
              (std::vector<Line>{{"plain bold\tafter", 200},
                                 {"blue reset \xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xE4\xBD\xA0.", 0},
                                 {"red {x}\\", 400}}));
    const RtfRun* b = runWith(doc, "bold");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->bold);
    EXPECT_EQ(b->fontHalfPoints, 20);
    const RtfRun* after = runWith(doc, "after");
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->bold);
    const RtfRun* blue = runWith(doc, "blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->colour, 0x0000FFu);
    const RtfRun* reset = runWith(doc, "reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->colour, 0u);
    EXPECT_EQ(reset->fontHalfPoints, 24);
    const RtfRun* red = runWith(doc, "red {x}");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->colour, 0xFF0000u);
    EXPECT_EQ(red->indentTwips, 400);
}

TEST(RtfReader, RejectsTextThatIsNotAnRtfGroup) {
    for (const char* bad : {"", "plain text", "{\\rtf1 no end", "{\\rtf1 {\\b x}", "{\\rtf1 cut \\'e"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readRtf(bad), std::runtime_error);
    }
}

}  // namespace
}  // namespace nimbrel
