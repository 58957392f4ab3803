#include "core/rtf_writer.h"

#include <algorithm>
#include <charconv>

namespace nimbrel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from s at i, moving i past it. An ill-formed sequence gives U+FFFD and moves past
// its longest valid beginning (at least one byte), so a stray byte costs one replacement character.
char32_t decodeUtf8(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < lo || b > hi) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

void appendNumber(std::string& out, long long value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

// \uN takes a signed 16-bit number; '?' is the one fallback character for readers without Unicode.
void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    appendNumber(out, unit > 0x7FFF ? static_cast<long long>(unit) - 0x10000 : unit);
    out += '?';
}

void appendCodePoint(std::string& out, char32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        appendUnit(out, 0xD800 + (cp >> 10));
        appendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
        appendUnit(out, cp);
    }
}

}  // namespace

void appendRtfEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t start = 0;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '\\' && c != '{' && c != '}') {
            ++i;
            continue;
        }
        out.append(s.data() + start, i - start);
        if (c >= 0x80) {
            appendCodePoint(out, decodeUtf8(s, i));
        } else {
            ++i;
            if (c == '\t') {
                out += "\\tab ";
            } else if (c < 0x20) {
                out += "\\'";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += '\\';
                out += static_cast<char>(c);
            }
        }
        start = i;
    }
    out.append(s.data() + start, s.size() - start);
}

std::string_view RtfWriter::familyName(std::string_view fontName) {
    fontName = fontName.substr(0, fontName.find(','));
    const auto first = fontName.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = fontName.find_last_not_of(' ');
    return fontName.substr(first, last - first + 1);
}

RtfWriter::RtfWriter(std::string_view fontName, const std::vector<uint32_t>& colours, size_t sizeHint) {
    // Red always has index 1, whether or not the text uses it.
    colours_.push_back(kRed);
    for (uint32_t c : colours) {
        if (c != 0 && std::find(colours_.begin(), colours_.end(), c) == colours_.end()) colours_.push_back(c);
    }
    out_.reserve(sizeHint + 256);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    std::string name;
    appendRtfEscaped(name, familyName(fontName));
    std::erase(name, ';');  // ends a font table entry
    out_ += name;
    out_ += ";}}\r\n{\\colortbl ;";
    for (uint32_t c : colours_) {
        word("red", (c >> 16) & 0xFF);
        word("green", (c >> 8) & 0xFF);
        word("blue", c & 0xFF);
        out_ += ';';
    }
    out_ += "}\r\n";
    needDelimiter_ = false;
    word("uc", 1);
    word("f", 0);
}

void RtfWriter::word(std::string_view controlWord) {
    out_ += '\\';
    out_ += controlWord;
    needDelimiter_ = true;
}

void RtfWriter::word(std::string_view controlWord, long long value) {
    word(controlWord);
    appendNumber(out_, value);
}

int RtfWriter::colourIndex(uint32_t rgb) const {
    if (rgb == 0) return 0;
    // Few colours (in practice only red): a linear search is the fastest.
    for (size_t k = 0; k < colours_.size(); ++k) {
        if (colours_[k] == rgb) return static_cast<int>(k) + 1;
    }
    return 0;
}

void RtfWriter::paragraph(int indentTwips) {
    if (inBody_) {
        word("par");
        out_ += "\r\n";
        needDelimiter_ = false;
    }
    inBody_ = true;
    word("pard");
    word("li", indentTwips);
}

void RtfWriter::characterFormat(const TextFormat& format) {
    if (format.bold != bold_) {
        bold_ = format.bold;
        if (bold_) {
            word("b");
        } else {
            word("b", 0);
        }
    }
    if (format.fontHalfPoints != halfPoints_) {
        halfPoints_ = format.fontHalfPoints;
        word("fs", halfPoints_);
    }
    const int colour = colourIndex(format.colour);
    if (colour != colour_) {
        colour_ = colour;
        word("cf", colour_);
    }
}

void RtfWriter::text(std::string_view utf8, const TextFormat& format) {
    if (utf8.empty()) return;
    characterFormat(format);
    if (needDelimiter_) {
        out_ += ' ';
        needDelimiter_ = false;
    }
    appendRtfEscaped(out_, utf8);
}

std::string RtfWriter::finish() {
    out_ += '}';
    return std::move(out_);
}

}  // namespace nimbrel
