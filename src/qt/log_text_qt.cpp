#include "qt/log_text_qt.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "logbrowser/log_viewer.h"

namespace nimbrel {

namespace {
// An eighth of a megabyte of text per piece: a few tens of milliseconds of layout.
constexpr qsizetype kPiece = 128 * 1024;

// The document ends a line at LF and at a CR alone (CR LF is one LF by then).
bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }
}  // namespace

LogTextBox::LogTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("txtLog");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    QFont font(LogViewerLayout::kFontFace, LogViewerLayout::kFontPoints);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setFont(font);
    setTabStopDistance(LogViewerLayout::kTabColumns * QFontMetricsF(font).horizontalAdvance(u' '));
}

void LogTextBox::changeEvent(QEvent* event) {
    // The other lines' TABs every 8 columns of whichever font the box has.
    if (event->type() == QEvent::FontChange)
        setTabStopDistance(LogViewerLayout::kTabColumns * QFontMetricsF(font()).horizontalAdvance(u' '));
    QPlainTextEdit::changeEvent(event);
}

void LogTextBox::setLogText(const std::string& utf8) {
    ++generation_;
    scheduled_ = false;
    heldCr_ = false;
    pending_.clear();
    next_ = 0;
    rows_.clear();
    tabs_.clear();
    clear();
    appendLogText(utf8);
}

void LogTextBox::appendLogText(const std::string& utf8) {
    QString piece = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (heldCr_) piece.prepend('\r');
    heldCr_ = more_ && piece.endsWith('\r');
    if (heldCr_) piece.chop(1);
    piece.replace("\r\n", "\n");
    // What is in already is dropped from what waits.
    pending_ = pending_.mid(next_) + piece;
    next_ = 0;
    if (!scheduled_) appendPiece();
}

void LogTextBox::endOfText() {
    more_ = false;
    if (heldCr_) {
        heldCr_ = false;
        pending_ = pending_.mid(next_) + '\r';
        next_ = 0;
    }
    if (!scheduled_) appendPiece();
}

void LogTextBox::schedule() {
    scheduled_ = true;
    const unsigned generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != generation_) return;
        scheduled_ = false;
        appendPiece();
    });
}

qsizetype LogTextBox::pieceEnd() const {
    if (next_ >= pending_.size()) return next_;
    qsizetype end = std::min(pending_.size(), next_ + kPiece);
    // End a piece at a line end, so no character or row is ever split in two.
    if (end < pending_.size()) {
        const qsizetype lf = pending_.indexOf('\n', end);
        if (lf >= 0) return lf + 1;
        end = pending_.size();
    }
    if (!more_) return end;
    // The rest of a line cut by the file's piece comes with the next one.
    qsizetype back = end;
    while (back > next_ && !lineEnd(pending_[back - 1])) --back;
    return back;
}

QString LogTextBox::shown(const QString& piece, int position) {
    QString out;
    qsizetype copied = 0;
    for (qsizetype from = 0;;) {
        const qsizetype hit = piece.indexOf(u"\t: ", from);
        if (hit < 0) break;
        qsizetype start = hit, end = hit;
        while (start > 0 && !lineEnd(piece[start - 1])) --start;
        while (end < piece.size() && !lineEnd(piece[end])) ++end;
        from = end;
        const QStringView line = QStringView(piece).sliced(start, end - start);
        const QByteArray utf8 = line.toUtf8();
        const std::vector<int> stops = LogViewerLayout::RowTabStops({utf8.constData(), size_t(utf8.size())});
        if (stops.empty()) continue;
        if (out.isEmpty()) out.reserve(piece.size() + piece.size() / 4);
        out += QStringView(piece).sliced(copied, start - copied);
        copied = end;
        Row row{position + int(out.size()), 0, int(tabs_.size()), 0};
        const qsizetype rowStart = out.size();
        int column = 0;
        for (QChar c : line) {
            if (c != u'\t') {
                out += c;
                column += !c.isLowSurrogate();  // a character outside the BMP is one column
                continue;
            }
            const int next = LogViewerLayout::NextTabColumn(stops, column);
            tabs_.push_back({int(out.size() - rowStart), next - column});
            out.resize(out.size() + next - column, u' ');
            column = next;
        }
        row.length = int(out.size() - rowStart);
        row.tabCount = int(tabs_.size()) - row.firstTab;
        rows_.push_back(row);
    }
    if (copied == 0) return piece;
    out += QStringView(piece).sliced(copied);
    return out;
}

void LogTextBox::appendPiece() {
    const qsizetype end = pieceEnd();
    if (end > next_) {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertText(shown(pending_.mid(next_, end - next_), c.position()));
        next_ = end;
    }
    if (loaded()) {
        pending_.clear();
        next_ = 0;
        moveCursor(QTextCursor::Start);
        emit finishedLoading();
        return;
    }
    // The rest of what waits next turn; else the next piece of the file restarts it.
    if (pieceEnd() > next_) schedule();
}

QString LogTextBox::logText(int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, document()->characterCount() - 1);
    if (from >= to) return {};
    QTextCursor c(document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    // The rows that reach into [from, to), each with its spaces turned back into its TABs; a TAB whose
    // spaces are cut by the selection is in it.
    auto row = std::partition_point(rows_.begin(), rows_.end(),
                                    [from](const Row& r) { return r.position + r.length <= from; });
    if (row == rows_.end() || row->position >= to) return text;
    QString out;
    out.reserve(text.size());
    int at = from;  // what is in out, as a document position
    for (; row != rows_.end() && row->position < to; ++row) {
        const int rowEnd = std::min(to, row->position + row->length);
        if (row->position > at) {
            out += QStringView(text).sliced(at - from, row->position - at);
            at = row->position;
        }
        for (int k = row->firstTab; k < row->firstTab + row->tabCount; ++k) {
            const int tabStart = row->position + tabs_[size_t(k)].offset;
            const int tabEnd = tabStart + tabs_[size_t(k)].width;
            if (tabEnd <= at) continue;
            if (tabStart >= rowEnd) break;
            if (tabStart > at) out += QStringView(text).sliced(at - from, tabStart - at);
            out += u'\t';
            at = std::min(tabEnd, rowEnd);
        }
        if (rowEnd > at) out += QStringView(text).sliced(at - from, rowEnd - at);
        at = rowEnd;
    }
    out += QStringView(text).sliced(at - from);
    return out;
}

QString LogTextBox::logText() const { return logText(0, document()->characterCount() - 1); }

QMimeData* LogTextBox::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    auto* data = new QMimeData;
    data->setText(logText(c.selectionStart(), c.selectionEnd()));
    return data;
}

}  // namespace nimbrel
