#include "sessionlog/changes_since.h"

#include <cctype>

#include "compare/log_compare.h"
#include "compare/log_reader.h"
#include "core/app.h"
#include "core/log_files.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

std::string PreviousSavedLog(App& app) {
    const std::string own =
        app.run.logStamp.empty() ? std::string() : LowerAscii(SavedLogBaseName(app.run.logStamp) + ".log");
    std::string best, bestKey;
    for (const auto& f : app.platform.fs.list(app.facts.logsFolder)) {
        if (f.isDirectory || !IsSavedLogName(f.name)) continue;
        const std::string key = LowerAscii(f.name);
        if (key == own) continue;
        // The stamp in the name orders the logs, as the logs list does.
        if (best.empty() || key > bestKey) {
            best = f.fullPath;
            bestKey = key;
        }
    }
    return best;
}

std::string ChangesSinceText(size_t count) {
    if (count == 0) return "No changes since the last log";
    return std::to_string(count) + (count == 1 ? " change" : " changes") + " since the last log";
}

std::optional<size_t> ChangesSinceLastLog(App& app) {
    if (!app.run.logSaved) return std::nullopt;
    const std::string previous = PreviousSavedLog(app);
    if (previous.empty()) return std::nullopt;
    const SavedLog older = ReadSavedLog(app.platform.fs.readFile(previous));
    if (!older.isLog) return std::nullopt;
    const SavedLog newer = ReadSavedLog(app.run.log.plainText());
    return CompareSavedLogs(older, newer).differences.size();
}

void ShowChangesSinceLastLog(App& app) {
    std::optional<size_t> n;
    // A previous log that cannot be read leaves the run as good as it was: the panel stays empty.
    quietly([&] { n = ChangesSinceLastLog(app); });
    app.ui.setChangesStatus(n ? ChangesSinceText(*n) : std::string());
}

}  // namespace nimbrel
