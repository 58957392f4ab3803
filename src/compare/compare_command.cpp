#include "compare/compare_command.h"

#include "platform/failure.h"
#include "platform/filesystem.h"

namespace nimbrel {

LoadedLog LoadSavedLog(platform::FileSystem& fs, const std::string& path) {
    LoadedLog loaded;
    std::string text;
    try {
        text = fs.readFile(path);
    } catch (const platform::Failure& f) {
        loaded.problem = f.description();
        return loaded;
    }
    loaded.log = ReadSavedLog(text);
    if (!loaded.log.isLog) loaded.problem = path + " is not a Nimbrel session log";
    return loaded;
}

CompareCommandResult RunCompareCommand(platform::FileSystem& fs, const std::string& olderPath,
                                       const std::string& newerPath, bool includeVolatile) {
    CompareCommandResult r;
    const LoadedLog older = LoadSavedLog(fs, olderPath), newer = LoadSavedLog(fs, newerPath);
    for (const auto* l : {&older, &newer})
        if (!l->problem.empty()) r.err += "nimbrel-report: " + l->problem + "\n";
    if (!r.err.empty()) return r;
    for (const auto& [l, path] : {std::pair{&older, &olderPath}, std::pair{&newer, &newerPath}})
        if (!l->log.complete)
            r.err += "nimbrel-report: " + *path + " is incomplete (cut off); compared as far as it goes\n";
    const LogComparison c = CompareSavedLogs(older.log, newer.log, includeVolatile);
    for (const auto& d : c.differences) r.out += DifferenceLine(d) + "\n";
    r.exitCode = c.differences.empty() ? 0 : 1;
    return r;
}

}  // namespace nimbrel
