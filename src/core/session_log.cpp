#include "core/session_log.h"

#include <algorithm>

#include "core/rtf_writer.h"

namespace nimbrel {

namespace {

// Walks the runs as paragraph pieces: onText(run, piece) for the text between line ends (possibly
// empty) and onLineEnd(run) for each CR LF. A CR LF may straddle two runs when the format changed
// between its two characters; it then counts as the first run's.
template <class OnText, class OnLineEnd>
void forEachPiece(const std::vector<TextRun>& runs, OnText onText, OnLineEnd onLineEnd) {
    bool skipLeadingLf = false;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string_view t = runs[r].text;
        size_t pos = skipLeadingLf ? 1 : 0;
        skipLeadingLf = false;
        for (size_t end = t.find("\r\n", pos); end != std::string_view::npos; end = t.find("\r\n", pos)) {
            onText(runs[r], t.substr(pos, end - pos));
            onLineEnd(runs[r]);
            pos = end + 2;
        }
        const std::string_view rest = t.substr(pos);
        if (!rest.empty() && rest.back() == '\r' && r + 1 < runs.size() &&
            runs[r + 1].text.starts_with('\n')) {
            onText(runs[r], rest.substr(0, rest.size() - 1));
            onLineEnd(runs[r]);
            skipLeadingLf = true;
        } else {
            onText(runs[r], rest);
        }
    }
}

}  // namespace

void SessionLog::setBold(bool on) { format_.bold = on; }

void SessionLog::setIndent(int twips) {
    format_.indentTwips = twips;
    if (observer_.indentChanged) observer_.indentChanged(twips);
}

void SessionLog::setFontSize(int points) { format_.fontHalfPoints = points * 2; }

void SessionLog::setColour(uint32_t rgb) { format_.colour = rgb; }

void SessionLog::append(std::string_view text) {
    if (text.empty()) return;
    if (text.front() == '\n' && plain_.ends_with('\r')) lineEndIndents_.push_back(format_.indentTwips);
    for (size_t pos = text.find("\r\n"); pos != std::string_view::npos; pos = text.find("\r\n", pos + 2)) {
        lineEndIndents_.push_back(format_.indentTwips);
    }
    const size_t start = plain_.size();
    plain_ += text;
    // From here on use our own copy: text may have pointed into this document.
    const std::string_view added(plain_.data() + start, text.size());
    if (!runs_.empty() && runs_.back().format == format_) {
        runs_.back().text += added;
    } else {
        runs_.push_back(TextRun{std::string(added), format_});
    }
    if (observer_.appended) observer_.appended(added, format_);
}

void SessionLog::clear() {
    // A cleared document starts as a new one does: a run after a warning (red) or after an aborted
    // section (bold, indented) must not begin in that format.
    format_ = TextFormat{};
    plain_.clear();
    runs_.clear();
    lineEndIndents_.clear();
    if (observer_.cleared) observer_.cleared();
}

std::vector<Paragraph> SessionLog::paragraphs() const {
    std::vector<Paragraph> out;
    if (plain_.empty()) return out;
    out.reserve(lineEndIndents_.size() + 1);
    out.emplace_back();
    size_t lineEnd = 0;
    forEachPiece(
        runs_,
        [&](const TextRun& run, std::string_view piece) {
            if (!piece.empty()) out.back().runs.push_back(TextRun{std::string(piece), run.format});
        },
        [&](const TextRun&) {
            out.back().indentTwips = lineEndIndents_[lineEnd++];
            out.emplace_back();
        });
    out.back().indentTwips = format_.indentTwips;
    return out;
}

std::string SessionLog::rtf() const {
    std::vector<uint32_t> colours;
    for (const TextRun& run : runs_) {
        const uint32_t c = run.format.colour;
        if (c != 0 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    // Room for the text, TABs written out, and the control words of each paragraph and run.
    const size_t hint = plain_.size() + plain_.size() / 4 + lineEndIndents_.size() * 20 + runs_.size() * 16;
    RtfWriter writer(fontName_, colours, hint);
    if (!plain_.empty()) {
        auto indentOf = [&](size_t paragraph) {
            return paragraph < lineEndIndents_.size() ? lineEndIndents_[paragraph] : format_.indentTwips;
        };
        size_t paragraph = 0;
        writer.paragraph(indentOf(0));
        forEachPiece(
            runs_, [&](const TextRun& run, std::string_view piece) { writer.text(piece, run.format); },
            [&](const TextRun& run) {
                writer.characterFormat(run.format);
                writer.paragraph(indentOf(++paragraph));
            });
    }
    return writer.finish();
}

void Banner(SessionLog& log, std::string_view title) {
    log.setBold(true);
    log.append("\r\n== " + std::string(title) + " ==\r\n");
    log.setBold(false);
    log.setIndent(200);
}

}  // namespace nimbrel
