#include "compare/changes_since.h"

#include <cctype>

#include "compare/indexed_log.h"
#include "compare/log_compare.h"
#include "compare/log_lines.h"
#include "compare/log_reader.h"
#include "core/app.h"
#include "core/procedure.h"
#include "core/text.h"

namespace nimbrel {

std::string PreviousSavedLog(App& app) {
    const std::string own =
        app.run.logStamp.empty()
            ? std::string()
            : LowerAscii(std::string(App::kProductCode) + "-" + app.run.logStamp + ".log");
    // Names alone: the stamp in a name orders the logs as the logs list does, so the newest is found
    // without a call per entry, however many years of logs the folder holds.
    std::string bestName, bestKey;
    app.platform.fs.forEachName(app.facts.logsFolder, [&](std::string_view name, bool isDirectory) {
        if (isDirectory || name.size() < 4 || name.substr(0, 2) != App::kProductCode) return true;
        if (LowerAscii(name.substr(name.size() - 4)) != ".log") return true;
        std::string key = LowerAscii(name);
        if (key == own) return true;
        if (bestName.empty() || key > bestKey) {
            bestName = std::string(name);
            bestKey = std::move(key);
        }
        return true;
    });
    const std::string best = bestName.empty() ? std::string() : app.join(app.facts.logsFolder, bestName);
    return best;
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
