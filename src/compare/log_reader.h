#pragma once
// Reads a saved Session Log (the .log text) back into sections and rows. It reads what any version of
// the program wrote: a section or row it does not know is kept as it stands, and a file cut off part
// way gives the rows it holds and says it is incomplete.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compare/log_lines.h"

namespace nimbrel {

enum class RowKind {
    Detail,    // "Label<TABs>: value"
    Numbered,  // "3.<TAB>value" (modules, licences, organisations)
    Heading,   // a line of its own in a section: the rows below it are of its group ("[Options]")
    Text,      // a line of its own outside the sections (the footer's prose)
    Notice,    // "*** text ***" (value holds the text between the stars)
};

struct ReportRow {
    RowKind kind = RowKind::Detail;
    std::string group;  // the heading the row sits under in its section ("Physical Memory"), or empty
    std::string label;  // Detail and Numbered rows ("Total Memory", "3."); empty otherwise
    std::string value;  // everything after ": " exactly, the text after the number, or the whole line
};

struct ReportSection {
    std::string title;  // as written, "ACCPAC Modules in Active Company (Count: 3)"
    std::vector<ReportRow> rows;
    // The title without a trailing " (Count: N)": a section is the same section whatever it counts.
    std::string name() const;
    // N of a trailing " (Count: N)", -1 when there is none.
    long long count() const;
};

// A section's title without a trailing " (Count: N)".
std::string_view SectionNameOf(std::string_view title);

struct SavedLog {
    // Rows outside every "== title ==" banner (the header's version, date and timers, the footer)
    // gather in one section of this title, the first one.
    static constexpr const char* kHeaderSection = "Session Log";

    bool isLog = false;     // the text opens as a Session Log does
    bool complete = false;  // ... and ends with the footer: nothing was cut off
    std::string product;    // "Nimbrel" of "Nimbrel Session Log"
    std::string version;    // "2026.1.0.4" of ": Version: 2026.1.0.4"
    std::vector<ReportSection> sections;

    size_t rowCount() const;
    // The first row of that label in the section of that name (or title), nullptr when there is none.
    const ReportRow* find(std::string_view section, std::string_view label,
                          std::string_view group = {}) const;
};

// CR LF and LF line ends alike. Never fails: a text that is not a log gives isLog false.
SavedLog ReadSavedLog(std::string_view text);

// One row as the reader meets it; the views last until the next row.
struct RowView {
    RowKind kind = RowKind::Detail;
    std::string_view group, label, value;
};

// What a log holds, told as it is read.
class SavedLogSink {
public:
    virtual ~SavedLogSink() = default;
    // The title line: "<product> Session Log<TABs>: Version: <version>".
    virtual void opening(std::string_view product, std::string_view version) = 0;
    // A "== title ==" banner: the rows after it belong to a new section.
    virtual void section(std::string_view title) = 0;
    // A row of the header section (outside every banner, header true) or of the latest banner's.
    virtual void row(bool header, const RowView& row) = 0;
};

struct LogScan {
    bool isLog = false;     // as SavedLog::isLog
    bool complete = false;  // as SavedLog::complete
};

// Reads the lines as ReadSavedLog does, telling the sink; stops at the first line that shows the text
// is no log. Throws what the lines throw (a file that cannot be read).
LogScan ScanSavedLog(LogLines& lines, SavedLogSink& sink);
// The whole SavedLog from lines.
SavedLog ReadSavedLog(LogLines& lines);

}  // namespace nimbrel
