#pragma once
// A small RTF reader for tests: reads a saved .rtf back into runs of text with the character format
// that a reader of the file sees (bold, colour, font size) and the left indent of their paragraph.
// It knows the control words our documents use (\b \cf \fs \li \pard \plain \par \tab \uN \ucN \'hh,
// escaped \\ \{ \}), reads the font and colour tables, and skips other destinations ({\*...},
// {\stylesheet ...}, {\info ...}, ...). Hex escapes and raw bytes are read as Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::test {

struct RtfRun {
    std::string text;  // UTF-8; a paragraph end (\par) is a CR LF at the end of the paragraph's last run
    bool bold = false;
    uint32_t colour = 0;      // 0xRRGGBB from the colour table; 0 for the automatic colour
    int fontHalfPoints = 24;  // the RTF default is 12 points
    int indentTwips = 0;      // left indent of the paragraph the run belongs to
};

struct RtfParagraph {
    int indentTwips = 0;  // the indent in force at the paragraph's end
    std::string text;     // without its CR LF
};

struct RtfDocument {
    std::vector<RtfRun> runs;  // consecutive text of one format within a paragraph is one run
    // Every \par ends one; the text after the last \par is one more (possibly empty). None when the
    // body is empty.
    std::vector<RtfParagraph> paragraphs;
    std::vector<std::string> fonts;  // font table names, in table order
    std::vector<uint32_t> colours;   // colour table, entry 0 first (0 for the automatic colour)

    // The text of all runs, paragraphs joined by CR LF.
    std::string text() const;
};

// Throws std::runtime_error when the text is not an RTF group ("{\rtf" ... matching "}").
RtfDocument readRtf(std::string_view rtf);
RtfDocument readRtfFile(const std::string& path);

}  // namespace nimbrel::test
