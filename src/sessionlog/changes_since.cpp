#include "sessionlog/changes_since.h"

#include <cctype>
#include <future>
#include <memory>
#include <system_error>

#include "compare/indexed_log.h"
#include "compare/log_compare.h"
#include "compare/log_lines.h"
#include "compare/log_reader.h"
#include "core/app.h"
#include "core/log_files.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/filesystem.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {

// The two newest saved logs of a folder by name (the stamp in a name orders the logs as the logs list
// does), from names alone: no call per entry, however many years of logs the folder holds. Two, so
// that the newest other than a run's own is known whether the run's own was there yet or not.
struct Newest {
    std::string name[2], key[2];
    void offer(std::string_view n) {
        std::string k = LowerAscii(n);
        if (k == key[0] || k == key[1]) return;
        if (name[0].empty() || k > key[0]) {
            name[1] = std::move(name[0]);
            key[1] = std::move(key[0]);
            name[0] = std::string(n);
            key[0] = std::move(k);
        } else if (name[1].empty() || k > key[1]) {
            name[1] = std::string(n);
            key[1] = std::move(k);
        }
    }
};

Newest newestIn(platform::FileSystem& fs, const std::string& folder) {
    Newest newest;
    fs.forEachName(folder, [&](std::string_view name, bool isDirectory) {
        if (!isDirectory && IsSavedLogName(name)) newest.offer(name);
        return true;
    });
    return newest;
}

}  // namespace

struct PreviousLogSearch {
    std::string folder;
    std::future<Newest> newest;
};

void StartLookingForPreviousLog(App& app) {
    auto search = std::make_shared<PreviousLogSearch>();
    search->folder = app.facts.logsFolder;
    platform::FileSystem& fs = app.platform.fs;
    // A folder of 100,000 logs takes tens of milliseconds to read by name: read while the run gathers
    // its facts, rather than after it.
    try {
        search->newest =
            std::async(std::launch::async, [&fs, folder = search->folder] { return newestIn(fs, folder); });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the folder is read when the answer is wanted
    }
    app.run.previousLogSearch = std::move(search);
}

std::string PreviousSavedLog(App& app) {
    const std::string own =
        app.run.logStamp.empty() ? std::string() : LowerAscii(SavedLogBaseName(app.run.logStamp) + ".log");
    const std::string& folder = app.facts.logsFolder;
    std::shared_ptr<PreviousLogSearch> search = std::move(app.run.previousLogSearch);
    const Newest newest = search && search->folder == folder && search->newest.valid()
                              ? search->newest.get()
                              : newestIn(app.platform.fs, folder);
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
