#pragma once
// What changed between two saved logs: rows added, removed and changed, section by section, in the
// order of the newer log. Rows that change on every run are left out unless asked for.
#include <memory>
#include <string>
#include <vector>

#include "compare/log_reader.h"

namespace nimbrel {

enum class Change { Added, Removed, Changed };

struct RowDifference {
    Change change = Change::Changed;
    std::string section;  // the section's name (without its count)
    std::string label;    // "Physical Memory / Total Memory", "4.", "LogTimers"
    std::string older;    // empty when added
    std::string newer;    // empty when removed
};

struct LogComparison {
    std::vector<RowDifference> differences;
    bool olderComplete = true, newerComplete = true;
    size_t volatileLeftOut = 0;  // differing rows left out as changing on every run
};

// Rows whose value differs from run to run on the same machine: the session date, the timers, log file
// names, the available and free memory figures and the memory load.
bool IsVolatileRow(const std::string& section, const ReportRow& row);

// includeVolatile: also the rows IsVolatileRow names (the command line's --all).
LogComparison CompareSavedLogs(const SavedLog& older, const SavedLog& newer, bool includeVolatile = false);

class IndexedLog;

// The older log told row by row (as it is read from its file) against the newer one held whole: the
// older log's size costs no memory, only its differences do. The same differences as CompareSavedLogs.
class StreamedComparison {
public:
    // countOnly: only count() is asked for, so the rows gone from the older log are counted and not kept.
    StreamedComparison(const IndexedLog& newer, bool includeVolatile, bool countOnly = false);
    ~StreamedComparison();
    // Where the older log's rows go (ScanSavedLog or TellSavedLog).
    SavedLogSink& older();
    // After the older log's last row.
    LogComparison finish(bool olderComplete);
    // ... or only how many differences there are.
    size_t count(bool olderComplete);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A SavedLog told to a sink as the reader would tell it.
void TellSavedLog(const SavedLog& log, SavedLogSink& sink);

// "section / label: old → new"; an absent row shows as "(none)", an empty value as "(empty)".
std::string DifferenceLine(const RowDifference& d);

}  // namespace nimbrel
