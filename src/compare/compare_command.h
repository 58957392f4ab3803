#pragma once
// nimbrel-report --compare OLD.log NEW.log [--all]: one line per difference, and an exit status as
// diff gives one: 0 nothing differs, 1 something does, 2 a file could not be read or is not a log.
#include <string>

#include "compare/log_compare.h"

namespace platform {
class FileSystem;
}

namespace nimbrel {

struct CompareCommandResult {
    int exitCode = 2;
    std::string out;  // the difference lines, each ending with LF
    std::string err;  // what a reader of standard error needs: a file that failed, a log cut off
};

// One saved log read for comparing: its rows, or why it cannot be compared.
struct LoadedLog {
    SavedLog log;
    std::string problem;  // empty when the log can be compared
};
// The file read as a stream; it stops at the first line that shows the file is no log.
LoadedLog LoadSavedLog(platform::FileSystem& fs, const std::string& path);

// Two saved log files compared: the newer held, the older met as it is read, so memory grows with the
// newer log and the differences, not with the older file.
struct FileComparison {
    bool compared = false;
    std::string olderProblem, newerProblem;  // why a file could not be compared (read, or no log)
    LogComparison comparison;
};
FileComparison CompareLogFiles(platform::FileSystem& fs, const std::string& olderPath,
                               const std::string& newerPath, bool includeVolatile);

CompareCommandResult RunCompareCommand(platform::FileSystem& fs, const std::string& olderPath,
                                       const std::string& newerPath, bool includeVolatile);

}  // namespace nimbrel
