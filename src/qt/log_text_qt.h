#pragma once
// The read-only text box of the log viewers, in the fixed-pitch font. A long log goes in by pieces
// between window events, so a log of many megabytes opens without the window freezing.
#include <QPlainTextEdit>
#include <string>

namespace nimbrel {

class LogTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogTextBox(QWidget* parent = nullptr);
    // Replaces the text (UTF-8); returns at once, the rest follows by pieces.
    void setLogText(const std::string& utf8);
    // The whole text is in.
    bool loaded() const { return next_ >= pending_.size(); }

signals:
    void finishedLoading();

private:
    void appendPiece();
    QString pending_;
    qsizetype next_ = 0;
    unsigned generation_ = 0;
};

}  // namespace nimbrel
