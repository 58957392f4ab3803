#pragma once
// The read-only text box of the log viewers, in the fixed-pitch font. A long log goes in by pieces
// between window events, so a log of many megabytes opens without the window freezing; the text may
// itself arrive in pieces (appendLogText) as its file is read.
//
// The log's detail rows ("Memory Load\t\t: 45 %") get tab stops of their own, so that their colons stand
// in one column. The plain text layout takes one set of stops for all lines, so the TABs of those rows
// are shown as the spaces that reach the row's stops; a copy (or drag) gives the TABs back, as the file
// has them.
#include <QPlainTextEdit>
#include <string>
#include <vector>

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
    // The text between two positions of the document as the file has it (TABs where its rows show
    // spaces), lines ended by LF; what a copy of that selection gives.
    QString logText(int from, int to) const;
    // All of the text that is in, as the file has it.
    QString logText() const;

signals:
    void finishedLoading();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void changeEvent(QEvent* event) override;

private:
    // A row shown with spaces for its TABs: where it starts in the document, its length there, and its
    // TABs (tabs_[firstTab, firstTab + tabCount)).
    struct Row {
        int position, length, firstTab, tabCount;
    };
    // One TAB of a row: where its spaces start, from the row's start, and how many there are.
    struct Tab {
        int offset, width;
    };
    void appendPiece();
    // Where the next piece that can go in ends (next_ when none can yet).
    qsizetype pieceEnd() const;
    // piece as shown, its detail rows' TABs turned into spaces; position: where it goes in the document.
    QString shown(const QString& piece, int position);
    void schedule();
    QString pending_;
    qsizetype next_ = 0;
    unsigned generation_ = 0;
    bool more_ = false;
    bool scheduled_ = false;
    bool heldCr_ = false;  // a CR at a piece's end, whose LF may start the next piece
    std::vector<Row> rows_;
    std::vector<Tab> tabs_;
};

}  // namespace nimbrel
