#pragma once
// A streaming writer of the rich-text form of the Session Log: one font, a colour table, paragraphs
// with a left indent, and character runs with bold, size and colour. It writes only what changes, so
// the output grows with the text, not with the number of runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_log.h"

namespace nimbrel {

class RtfWriter {
public:
    // fontName: the document's font; a style suffix after a comma ("Arial, Regular") is dropped, the
    // table names the family. colours: the RGB values the text uses besides the default.
    RtfWriter(std::string_view fontName, const std::vector<uint32_t>& colours, size_t sizeHint);

    // Starts a paragraph; the first one opens the body, later ones end the previous paragraph.
    void paragraph(int indentTwips);
    // Text without line ends (TABs allowed), UTF-8, in the given format.
    void text(std::string_view utf8, const TextFormat& format);
    // Brings the character format in force to `format` (the format of a paragraph mark).
    void characterFormat(const TextFormat& format);
    // Closes the document and hands over the text.
    std::string finish();

    // The family name a font name stands for: the part before the first comma, trimmed.
    static std::string_view familyName(std::string_view fontName);

private:
    void word(std::string_view controlWord, long long value);
    void word(std::string_view controlWord);
    int colourIndex(uint32_t rgb) const;

    std::string out_;
    std::vector<uint32_t> colours_;  // colour table entries from index 1
    bool inBody_ = false;
    bool needDelimiter_ = false;  // a control word was written last and text may follow
    bool bold_ = false;
    int halfPoints_ = 24;  // the RTF default size
    int colour_ = 0;       // colour table index, 0 = automatic
};

// Appends utf8 escaped for RTF text: \ { } escaped, TAB as \tab, other control characters as \'hh,
// every non-ASCII character as \uN? (surrogate pairs above U+FFFF). Invalid UTF-8 becomes U+FFFD.
void appendRtfEscaped(std::string& out, std::string_view utf8);

}  // namespace nimbrel
