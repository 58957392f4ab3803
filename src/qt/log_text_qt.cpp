#include "qt/log_text_qt.h"

#include <QTextCursor>
#include <QTimer>

#include "logbrowser/log_viewer.h"

namespace nimbrel {

namespace {
// An eighth of a megabyte of text per piece: a few tens of milliseconds of layout.
constexpr qsizetype kPiece = 128 * 1024;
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
    // Tab stops every half inch, as the rich-text box of the Windows program has them by default.
    setTabStopDistance(logicalDpiX() / 2.0);
}

void LogTextBox::setLogText(const std::string& utf8) {
    ++generation_;
    scheduled_ = false;
    heldCr_ = false;
    pending_.clear();
    next_ = 0;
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

void LogTextBox::appendPiece() {
    if (next_ < pending_.size()) {
        qsizetype end = std::min(pending_.size(), next_ + kPiece);
        // End a piece at a line end, so no character is ever split in two.
        if (end < pending_.size()) {
            const qsizetype lineEnd = pending_.indexOf('\n', end);
            end = lineEnd < 0 ? pending_.size() : lineEnd + 1;
        }
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertText(pending_.mid(next_, end - next_));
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
    if (next_ < pending_.size()) schedule();
}

}  // namespace nimbrel
