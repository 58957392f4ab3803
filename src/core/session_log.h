#pragma once
// The Session Log document: text appended at the end, each piece with the character format in force
// (bold, font size, colour) and the paragraph's left indent. Its plain text is the appended strings
// exactly; its rich form is our own RTF.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

struct TextFormat {
    bool bold = false;
    int indentTwips = 0;
    int fontHalfPoints = 20;  // 10 points
    uint32_t colour = 0;      // 0xRRGGBB; 0 is the default (black)
    bool operator==(const TextFormat&) const = default;
};

inline constexpr uint32_t kRed = 0xFF0000;

struct TextRun {
    std::string text;  // UTF-8, with CR LF line ends and TABs
    TextFormat format;
};

// A paragraph of the rich form: the text up to a CR LF. Its indent is the indent in force when its
// line end was appended (or, for the last paragraph, at the end of the document), as a rich-text box
// applies an indent to the paragraph that holds the caret.
struct Paragraph {
    int indentTwips = 0;
    std::vector<TextRun> runs;  // runs without the CR LF
};

class SessionLog {
public:
    // Format of the next appends.
    void setBold(bool on);
    void setIndent(int twips);
    void setFontSize(int points);
    void setColour(uint32_t rgb);
    void setFontName(std::string name) { fontName_ = std::move(name); }
    const TextFormat& format() const { return format_; }
    const std::string& fontName() const { return fontName_; }

    void append(std::string_view text);
    // Empties the document; the next appends take the default format.
    void clear();
    bool empty() const { return plain_.empty(); }

    const std::string& plainText() const { return plain_; }
    const std::vector<TextRun>& runs() const { return runs_; }
    // None for an empty document; text that ends in CR LF ends with an empty paragraph.
    std::vector<Paragraph> paragraphs() const;
    std::string rtf() const;

    // Observers (the output pane). Called after each append with the appended text and its format,
    // after each clear, and after each indent change (the pane re-indents the current paragraph).
    struct Observer {
        std::function<void(std::string_view, const TextFormat&)> appended;
        std::function<void()> cleared;
        std::function<void(int)> indentChanged;
    };
    void setObserver(Observer o) { observer_ = std::move(o); }

private:
    TextFormat format_;
    std::string fontName_ = "Arial";
    std::string plain_;
    std::vector<TextRun> runs_;
    // Indent in force when each CR LF was appended, in order; the last paragraph takes format_.
    std::vector<int> lineEndIndents_;
    Observer observer_;
};

// A section banner after one blank line: the bold title line "== title ==", then the rows' indent of
// 200 twips.
void Banner(SessionLog& log, std::string_view title);

}  // namespace nimbrel
