#include "support/rtf_reader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/plain_text.h"

namespace nimbrel::test {

namespace {

// Windows-1252 characters 0x80 to 0x9F; the five unassigned ones keep their C1 code.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t fromCp1252(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kSkippedDestinations[] = {
    "stylesheet",        "info",     "pict",      "object",    "header",
    "headerl",           "headerr",  "headerf",   "footer",    "footerl",
    "footerr",           "footerf",  "footnote",  "fldinst",   "listtable",
    "listoverridetable", "rsidtbl",  "generator", "themedata", "latentstyles",
    "datastore",         "xmlnstbl", "filetbl",   "revtbl"};

enum class Destination { kText, kFontTable, kColourTable };

struct State {
    bool bold = false;
    int halfPoints = 24;
    int colourIndex = 0;
    int indent = 0;
    int fallbackCount = 1;  // \ucN
    Destination destination = Destination::kText;
};

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    RtfDocument read() {
        if (!s_.starts_with("{\\rtf")) throw std::runtime_error("not an RTF document");
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '{') {
                ++i_;
                stack_.push_back(st_);
                toSkip_ = 0;
            } else if (c == '}') {
                ++i_;
                if (stack_.empty()) throw std::runtime_error("unbalanced '}' in RTF");
                toSkip_ = 0;
                if (stack_.size() == 1) {
                    endDocument();
                    return std::move(doc_);
                }
                st_ = stack_.back();
                stack_.pop_back();
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                ++i_;
            } else {
                ++i_;
                character(fromCp1252(static_cast<unsigned char>(c)));
            }
        }
        throw std::runtime_error("RTF ends inside a group");
    }

private:
    void control() {
        ++i_;  // the backslash
        if (i_ >= s_.size()) throw std::runtime_error("RTF ends in a backslash");
        const char c = s_[i_];
        if (isLetter(c)) {
            const size_t start = i_;
            while (i_ < s_.size() && isLetter(s_[i_])) ++i_;
            const std::string_view word = s_.substr(start, i_ - start);
            bool hasParam = false;
            long param = 0;
            bool negative = false;
            if (i_ < s_.size() && s_[i_] == '-') {
                negative = true;
                ++i_;
            }
            while (i_ < s_.size() && isDigit(s_[i_])) {
                hasParam = true;
                param = param * 10 + (s_[i_++] - '0');
            }
            if (negative) param = -param;
            if (i_ < s_.size() && s_[i_] == ' ') ++i_;
            controlWord(word, hasParam, param);
            return;
        }
        ++i_;
        if (c == '\'') {
            const int hi = i_ < s_.size() ? hexValue(s_[i_]) : -1;
            const int lo = i_ + 1 < s_.size() ? hexValue(s_[i_ + 1]) : -1;
            if (hi < 0 || lo < 0) throw std::runtime_error("bad \\' escape in RTF");
            i_ += 2;
            character(fromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
        } else if (c == '\\' || c == '{' || c == '}') {
            character(static_cast<unsigned char>(c));
        } else if (c == '*') {
            skipGroup();
        } else if (c == '~') {
            character(0x00A0);
        } else if (c == '_') {
            character(0x2011);
        } else if (c == '\r' || c == '\n') {
            controlWord("par", false, 0);
        } else if (toSkip_ > 0) {
            --toSkip_;  // any other control symbol is one fallback character
        }
    }

    void controlWord(std::string_view w, bool hasParam, long param) {
        if (w == "bin") {  // binary data: skipped as a whole
            i_ = std::min(s_.size(), i_ + static_cast<size_t>(hasParam && param > 0 ? param : 0));
            return;
        }
        if (w == "u") {
            unicode(hasParam ? param : 0);
            return;
        }
        if (toSkip_ > 0) {  // a control word in place of a fallback character counts as one
            --toSkip_;
            return;
        }
        if (w == "fonttbl") {
            st_.destination = Destination::kFontTable;
        } else if (w == "colortbl") {
            st_.destination = Destination::kColourTable;
        } else if (isSkipped(w)) {
            skipGroup();
        } else if (w == "b") {
            st_.bold = !hasParam || param != 0;
        } else if (w == "fs") {
            if (hasParam) st_.halfPoints = static_cast<int>(param);
        } else if (w == "cf") {
            st_.colourIndex = static_cast<int>(param);
        } else if (w == "li") {
            st_.indent = static_cast<int>(param);
        } else if (w == "pard") {
            st_.indent = 0;
        } else if (w == "plain") {
            st_.bold = false;
            st_.halfPoints = 24;
            st_.colourIndex = 0;
        } else if (w == "uc") {
            st_.fallbackCount = hasParam && param >= 0 ? static_cast<int>(param) : 1;
        } else if (w == "tab") {
            character('\t');
        } else if (w == "par") {
            if (st_.destination == Destination::kText) paragraphEnd();
        } else if (w == "red" || w == "green" || w == "blue") {
            const int shift = w == "red" ? 16 : w == "green" ? 8 : 0;
            colour_ = (colour_ & ~(0xFFu << shift)) | ((static_cast<uint32_t>(param) & 0xFF) << shift);
        }
    }

    static bool isSkipped(std::string_view w) {
        for (std::string_view d : kSkippedDestinations) {
            if (w == d) return true;
        }
        return false;
    }

    // Moves to the '}' that closes the current group; the main loop then closes it.
    void skipGroup() {
        int depth = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\\') {
                i_ += 2;
                continue;
            }
            if (c == '{') ++depth;
            if (c == '}' && depth-- == 0) return;
            ++i_;
        }
        throw std::runtime_error("RTF ends inside a group");
    }

    void unicode(long n) {
        if (n < 0) n += 0x10000;
        const auto unit = static_cast<char32_t>(n);
        toSkip_ = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushHighSurrogate();
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ != 0) {
                const char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
                highSurrogate_ = 0;
                emit(cp);
            } else {
                emit(0xFFFD);
            }
        } else {
            flushHighSurrogate();
            emit(unit);
        }
        toSkip_ = st_.fallbackCount;
    }

    void flushHighSurrogate() {
        if (highSurrogate_ != 0) {
            highSurrogate_ = 0;
            emit(0xFFFD);
        }
    }

    void character(char32_t cp) {
        if (toSkip_ > 0) {
            --toSkip_;
            return;
        }
        flushHighSurrogate();
        emit(cp);
    }

    void emit(char32_t cp) {
        switch (st_.destination) {
            case Destination::kFontTable:
                if (cp == ';') {
                    const auto first = fontName_.find_first_not_of(' ');
                    const auto last = fontName_.find_last_not_of(' ');
                    doc_.fonts.push_back(first == std::string::npos
                                             ? std::string()
                                             : fontName_.substr(first, last - first + 1));
                    fontName_.clear();
                } else {
                    platform::appendUtf8(fontName_, cp);
                }
                return;
            case Destination::kColourTable:
                if (cp == ';') {
                    doc_.colours.push_back(colour_);
                    colour_ = 0;
                }
                return;
            case Destination::kText: {
                std::string utf8;
                platform::appendUtf8(utf8, cp);
                text(utf8);
                paragraphText_ += utf8;
                return;
            }
        }
    }

    uint32_t colourOf(int index) const {
        return index > 0 && static_cast<size_t>(index) < doc_.colours.size() ? doc_.colours[index] : 0;
    }

    void text(std::string_view utf8) {
        hasBody_ = true;
        const uint32_t colour = colourOf(st_.colourIndex);
        if (doc_.runs.size() == paragraphFirstRun_ || doc_.runs.back().bold != st_.bold ||
            doc_.runs.back().colour != colour || doc_.runs.back().fontHalfPoints != st_.halfPoints) {
            doc_.runs.push_back(RtfRun{"", st_.bold, colour, st_.halfPoints, 0});
        }
        doc_.runs.back().text += utf8;
    }

    void paragraphEnd() {
        flushHighSurrogate();
        text("\r\n");
        closeParagraph();
    }

    void closeParagraph() {
        for (size_t k = paragraphFirstRun_; k < doc_.runs.size(); ++k) doc_.runs[k].indentTwips = st_.indent;
        doc_.paragraphs.push_back(RtfParagraph{st_.indent, std::move(paragraphText_)});
        paragraphText_.clear();
        paragraphFirstRun_ = doc_.runs.size();
    }

    void endDocument() {
        flushHighSurrogate();
        if (hasBody_) closeParagraph();
    }

    std::string_view s_;
    size_t i_ = 0;
    State st_;
    std::vector<State> stack_;
    RtfDocument doc_;
    int toSkip_ = 0;
    char32_t highSurrogate_ = 0;
    std::string fontName_;
    uint32_t colour_ = 0;
    bool hasBody_ = false;
    size_t paragraphFirstRun_ = 0;
    std::string paragraphText_;
};

}  // namespace

std::string RtfDocument::text() const {
    std::string out;
    for (const RtfRun& run : runs) out += run.text;
    return out;
}

RtfDocument readRtf(std::string_view rtf) { return Reader(rtf).read(); }

RtfDocument readRtfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return readRtf(bytes.str());
}

}  // namespace nimbrel::test
