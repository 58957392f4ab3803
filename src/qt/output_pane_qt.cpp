#include "qt/output_pane_qt.h"

#include <QTextBlock>
#include <QTextDocument>

#include "qt/support/twips_qt.h"

namespace nimbrel {

OutputPane::OutputPane(QTextEdit& view, SessionLog& log) : view_(view), log_(log) {
    view_.clear();
    bool first = true;
    for (const Paragraph& p : log_.paragraphs()) {
        QTextCursor c(view_.document());
        c.movePosition(QTextCursor::End);
        if (!first) c.insertBlock();
        first = false;
        setCurrentIndent(p.indentTwips);
        for (const TextRun& run : p.runs) {
            c.insertText(QString::fromUtf8(run.text.data(), qsizetype(run.text.size())),
                         charFormat(run.format));
        }
    }
    log_.setObserver({[this](std::string_view t, const TextFormat& f) { appended(t, f); },
                      [this] { cleared(); }, [this](int tw) { indentChanged(tw); }});
}

OutputPane::~OutputPane() { log_.setObserver({}); }

QTextCharFormat OutputPane::charFormat(const TextFormat& f) const {
    QTextCharFormat cf;
    std::string family = log_.fontName();
    // "Arial, Regular" names the family and the style.
    if (auto comma = family.find(','); comma != std::string::npos) family.resize(comma);
    if (!family.empty()) cf.setFontFamilies({QString::fromStdString(family)});
    // The rich-text box does not kern; kerning would pull some labels short of their tab stop.
    cf.setFontKerning(false);
    cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    cf.setFontPointSize(f.fontHalfPoints / 2.0);
    cf.setForeground(QColor(QRgb(f.colour & 0xFFFFFF)));
    return cf;
}

QList<QTextOption::Tab> OutputPane::tabStopsFor(int indentPixels) const {
    // Qt measures tab stops from the paragraph's indent, the rich-text box from the pane's edge: give
    // each paragraph the pane's stops, moved by its indent, so indented rows share their columns.
    QList<QTextOption::Tab> tabs;
    const qreal step = view_.tabStopDistance();
    if (step <= 0) return tabs;
    for (int k = 1; k <= kTabStops; ++k) {
        const qreal at = k * step - indentPixels;
        if (at > 0) tabs.append(QTextOption::Tab(at, QTextOption::LeftTab));
    }
    return tabs;
}

void OutputPane::setCurrentIndent(int twips) {
    QTextCursor c(view_.document());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat bf = c.blockFormat();
    const int pixels = twips::toPixelsX(twips, view_.screen());
    bf.setLeftMargin(pixels);
    bf.setTabPositions(tabStopsFor(pixels));
    c.setBlockFormat(bf);
}

void OutputPane::appended(std::string_view text, const TextFormat& format) {
    QTextCursor c(view_.document());
    c.movePosition(QTextCursor::End);
    const QTextCharFormat cf = charFormat(format);
    // The paragraph that receives the text takes the indent in force; its line end carries it on to
    // the next paragraph, which a later indent change may re-indent.
    setCurrentIndent(format.indentTwips);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) c.insertText(QString::fromUtf8(line.data(), qsizetype(line.size())), cf);
        if (end == std::string_view::npos) break;
        c.insertBlock(c.blockFormat(), cf);
        start = end + 1;
    }
}

void OutputPane::cleared() {
    view_.clear();
    setCurrentIndent(log_.format().indentTwips);
}

void OutputPane::indentChanged(int twips) { setCurrentIndent(twips); }

}  // namespace nimbrel
