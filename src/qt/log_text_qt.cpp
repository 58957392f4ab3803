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
    pending_ = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    pending_.replace("\r\n", "\n");
    next_ = 0;
    clear();
    appendPiece();
}

void LogTextBox::appendPiece() {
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
    if (next_ == end && loaded()) {
        pending_.clear();
        next_ = 0;
        moveCursor(QTextCursor::Start);
        emit finishedLoading();
        return;
    }
    const unsigned generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) appendPiece();
    });
}

}  // namespace nimbrel
