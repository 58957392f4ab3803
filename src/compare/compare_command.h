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
LoadedLog LoadSavedLog(platform::FileSystem& fs, const std::string& path);

CompareCommandResult RunCompareCommand(platform::FileSystem& fs, const std::string& olderPath,
                                       const std::string& newerPath, bool includeVolatile);

}  // namespace nimbrel
