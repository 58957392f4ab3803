#include "sessionlog/changes_since.h"

#include <cctype>
#include <exception>
#include <future>
#include <memory>
#include <system_error>

#include "compare/indexed_log.h"
#include "compare/log_compare.h"
#include "compare/log_lines.h"
#include "compare/log_reader.h"
#include "core/app.h"
#include "core/log_files.h"
#include "core/previous_log_cache.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/filesystem.h"
#include "platform/platform.h"

namespace nimbrel {

void StartLookingForPreviousLog(App& app) {
    auto search = std::make_shared<PreviousLogSearch>();
    search->folder = app.facts.logsFolder;
    // Remembered from an earlier run, while the folder proves unchanged since: one look-up.
    search->found = RecallNewestLogs(app, search->folder);
    if (!search->found) {
        platform::FileSystem& fs = app.platform.fs;
        // A folder of 100,000 logs takes tens of milliseconds to read by name: read while the run
        // gathers its facts, rather than after it. (The run's save waits for the names.)
        try {
            search->pass = std::async(std::launch::async, [&fs, folder = search->folder] {
                return ReadNewestLogs(fs, folder, SettledFolderStamp(fs, folder));
            });
        } catch (const std::system_error&) {
            // no thread to spare: the folder is read when the answer is wanted
        }
    }
    app.run.previousLogSearch = std::move(search);
}

std::string PreviousSavedLog(App& app) {
    const std::string own =
        app.run.logStamp.empty() ? std::string() : LowerAscii(SavedLogBaseName(app.run.logStamp) + ".log");
    const std::string& folder = app.facts.logsFolder;
    PreviousLogSearch* search = app.run.previousLogSearch.get();
    NewestLogs newest;
    if (search && search->folder == folder && !search->taken &&
        (search->found || search->pass.valid() || search->failure)) {
        search->taken = true;
        search->finishPass();
        if (search->failure) std::rethrow_exception(search->failure);
        newest = search->found->newest;
    } else {
        newest = ReadNewestLogs(app.platform.fs, folder).newest;
    }
    const int pick = newest.key[0] == own ? 1 : 0;
    return newest.name[pick].empty() ? std::string() : app.join(folder, newest.name[pick]);
}

std::string ChangesSinceText(size_t count) {
    if (count == 0) return "No changes since the last log";
    return std::to_string(count) + (count == 1 ? " change" : " changes") + " since the last log";
}

std::optional<size_t> ChangesSinceLastLog(App& app) {
    if (!app.run.logSaved) return std::nullopt;
    const std::string previous = PreviousSavedLog(app);
    if (previous.empty()) return std::nullopt;
    // This run's log held, the earlier one met line by line as it is read: however big the earlier
    // file, the count costs a piece of it at a time, and a file that is no log only its opening.
    IndexedLog newer;
    const std::string text = app.run.log.plainText();
    TextLines newerLines(text);
    const LogScan newerScan = ScanSavedLog(newerLines, newer);
    newer.finish(newerScan.isLog, newerScan.complete);
    FileLines olderLines(app.platform.fs, previous);
    StreamedComparison c(newer, false, true);
    const LogScan olderScan = ScanSavedLog(olderLines, c.older());
    if (!olderScan.isLog) return std::nullopt;
    return c.count(olderScan.complete);
}

void ShowChangesSinceLastLog(App& app) {
    std::optional<size_t> n;
    // A previous log that cannot be read leaves the run as good as it was: the panel stays empty.
    quietly([&] { n = ChangesSinceLastLog(app); });
    app.ui.setChangesStatus(n ? ChangesSinceText(*n) : std::string());
}

}  // namespace nimbrel
