#pragma once
// The read-only text box of the log viewers, in the fixed-pitch font. A long log goes in by pieces
// between window events, so a log of many megabytes opens without the window freezing; the text may
// itself arrive in pieces (appendLogText) as its file is read.
#include <QPlainTextEdit>
#include <string>

namespace nimbrel {

class LogTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogTextBox(QWidget* parent = nullptr);
    // Replaces the text (UTF-8); returns at once, the rest follows by pieces.
    void setLogText(const std::string& utf8);
    // More text is to come after what is given (appendLogText), until endOfText.
    void expectMore() { more_ = true; }
    void appendLogText(const std::string& utf8);
    void endOfText();
    // The whole text is in.
    bool loaded() const { return !more_ && next_ >= pending_.size(); }

signals:
    void finishedLoading();

private:
    void appendPiece();
    void schedule();
    QString pending_;
    qsizetype next_ = 0;
    unsigned generation_ = 0;
    bool more_ = false;
    bool scheduled_ = false;
    bool heldCr_ = false;  // a CR at a piece's end, whose LF may start the next piece
};

}  // namespace nimbrel
