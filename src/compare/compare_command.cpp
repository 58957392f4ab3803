#include "compare/compare_command.h"

#include "compare/indexed_log.h"
#include "compare/log_lines.h"
#include "platform/failure.h"
#include "platform/filesystem.h"

namespace nimbrel {

namespace {

std::string notALog(const std::string& path) { return path + " is not a Nimbrel session log"; }

// Lines up to a count: the opening of a log is its first two lines.
class FirstLines : public LogLines {
public:
    FirstLines(LogLines& lines, size_t count) : lines_(lines), left_(count) {}
    bool next(std::string_view& line, bool& whole) override {
        if (left_ == 0) return false;
        --left_;
        return lines_.next(line, whole);
    }

private:
    LogLines& lines_;
    size_t left_;
};

class NoSink : public SavedLogSink {
public:
    void opening(std::string_view, std::string_view) override {}
    void section(std::string_view) override {}
    void row(bool, const RowView&) override {}
};

// Why a file cannot be compared, from its opening alone; empty when it can.
std::string openingProblem(platform::FileSystem& fs, const std::string& path) {
    try {
        FileLines lines(fs, path);
        FirstLines opening(lines, 2);
        NoSink none;
        return ScanSavedLog(opening, none).isLog ? std::string() : notALog(path);
    } catch (const platform::Failure& f) {
        return f.description();
    }
}

}  // namespace

LoadedLog LoadSavedLog(platform::FileSystem& fs, const std::string& path) {
    LoadedLog loaded;
    try {
        FileLines lines(fs, path);
        loaded.log = ReadSavedLog(lines);
    } catch (const platform::Failure& f) {
        loaded.problem = f.description();
        return loaded;
    }
    if (!loaded.log.isLog) loaded.problem = notALog(path);
    return loaded;
}

FileComparison CompareLogFiles(platform::FileSystem& fs, const std::string& olderPath,
                               const std::string& newerPath, bool includeVolatile) {
    FileComparison r;
    // The older log's opening first, so that a file that is no log costs no reading of the other.
    r.olderProblem = openingProblem(fs, olderPath);
    if (!r.olderProblem.empty()) {
        r.newerProblem = openingProblem(fs, newerPath);
        return r;
    }
    // The newer log held (compactly), the older one met as it is read.
    IndexedLog newer;
    try {
        if (const auto info = fs.fileInfo(newerPath)) newer.expectBytes(info->size);
        FileLines lines(fs, newerPath);
        const LogScan scan = ScanSavedLog(lines, newer);
        newer.finish(scan.isLog, scan.complete);
    } catch (const platform::Failure& f) {
        r.newerProblem = f.description();
        return r;
    }
    if (!newer.isLog) {
        r.newerProblem = notALog(newerPath);
        return r;
    }
    try {
        FileLines lines(fs, olderPath);
        StreamedComparison c(newer, includeVolatile);
        const LogScan scan = ScanSavedLog(lines, c.older());
        if (!scan.isLog) {
            r.olderProblem = notALog(olderPath);
            return r;
        }
        r.comparison = c.finish(scan.complete);
    } catch (const platform::Failure& f) {
        r.olderProblem = f.description();
        return r;
    }
    r.compared = true;
    return r;
}

CompareCommandResult RunCompareCommand(platform::FileSystem& fs, const std::string& olderPath,
                                       const std::string& newerPath, bool includeVolatile) {
    CompareCommandResult r;
    const FileComparison f = CompareLogFiles(fs, olderPath, newerPath, includeVolatile);
    for (const auto* problem : {&f.olderProblem, &f.newerProblem})
        if (!problem->empty()) r.err += "nimbrel-report: " + *problem + "\n";
    if (!f.compared) return r;
    const LogComparison& c = f.comparison;
    if (!c.olderComplete)
        r.err += "nimbrel-report: " + olderPath + " is incomplete (cut off); compared as far as it goes\n";
    if (!c.newerComplete)
        r.err += "nimbrel-report: " + newerPath + " is incomplete (cut off); compared as far as it goes\n";
    for (const auto& d : c.differences) r.out += DifferenceLine(d) + "\n";
    r.exitCode = c.differences.empty() ? 0 : 1;
    return r;
}

}  // namespace nimbrel
