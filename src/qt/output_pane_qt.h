#pragma once
// Mirrors the Session Log into a QTextEdit: every append with its bold, size and colour, each
// paragraph's left indent, and the clearing of the document.
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>

#include "core/session_log.h"

namespace nimbrel {

class OutputPane {
public:
    // Attaches to the log (replacing its observer) and shows what it already holds.
    OutputPane(QTextEdit& view, SessionLog& log);
    ~OutputPane();
    OutputPane(const OutputPane&) = delete;
    OutputPane& operator=(const OutputPane&) = delete;

private:
    void appended(std::string_view text, const TextFormat& format);
    void cleared();
    void indentChanged(int twips);
    void setCurrentIndent(int twips);
    QList<QTextOption::Tab> tabStopsFor(int indentPixels) const;
    static constexpr int kTabStops = 64;
    QTextCharFormat charFormat(const TextFormat& format) const;

    QTextEdit& view_;
    SessionLog& log_;
};

}  // namespace nimbrel
