#include "core/log_files.h"

#include <algorithm>
#include <chrono>

#include "core/app.h"
#include "core/previous_log_cache.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {
constexpr int32_t kFileAlreadyExists = 58;  // the classic "File already exists"

void quietlyRemove(platform::FileSystem& fs, const std::string& path) {
    try {
        fs.removeFile(path);
    } catch (const platform::Failure&) {
        // A claim that cannot be taken back stays an .rtf without its .log: the lists never show it.
    }
}
}  // namespace

std::string SavedLogBaseName(std::string_view stamp) {
    return std::string(App::kProductCode) + "-" + std::string(stamp);
}

std::string SavedLogBasePath(const App& app, std::string_view stamp) {
    return app.join(app.facts.logsFolder, SavedLogBaseName(stamp));
}

bool IsProgramLogsFile(std::string_view name) { return name.starts_with(App::kProductCode); }

bool IsSavedLogName(std::string_view name) {
    return name.size() >= 4 && IsProgramLogsFile(name) && LowerAscii(name.substr(name.size() - 4)) == ".log";
}

std::string SavedLogPattern() { return LowerAscii(App::kProductCode) + "*.log"; }

std::string RunStamp(std::string_view second, int n) {
    if (n <= 1) return std::string(second);
    std::string number = std::to_string(n);
    return std::string(second) + "_" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number;
}

bool IsRunStamp(std::string_view stamp) {
    auto digits = [&](size_t at, size_t count) {
        if (stamp.size() < at + count) return false;
        for (size_t i = at; i < at + count; ++i)
            if (stamp[i] < '0' || stamp[i] > '9') return false;
        return true;
    };
    if (!digits(0, 8) || stamp.size() < 15 || stamp[8] != '-' || !digits(9, 6)) return false;
    if (stamp.size() == 15) return true;
    return stamp.size() == 19 && stamp[15] == '_' && digits(16, 3) && stamp.substr(16) >= "002";
}

void RemoveStaleTemporaryFiles(App& app) {
    // Looked at within the hour, or unchanged since it held none (core/previous_log_cache.h): no pass
    // over years of logs to find none.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (LogsFolderSweptLately(app, now) || LogsFolderProvenFreeOfTemporaryFiles(app)) return;
    const std::string code = std::string(App::kProductCode) + "-";
    try {
        app.platform.fs.removeStaleTemporaryFiles(
            app.facts.logsFolder, [&](std::string_view finalName) { return finalName.starts_with(code); },
            kStaleTemporarySeconds);
        RememberSweep(app, now);
    } catch (...) {
        // A folder that cannot be read keeps what it holds; the run goes on.
    }
}

SavedPair SaveRunPair(App& app, std::string_view second, std::string_view log, std::string_view rtf) {
    platform::FileSystem& fs = app.platform.fs;
    SavedPair saved;
    saved.stamp = std::string(second);
    for (int n = 1; n <= kRunsPerSecond; ++n) {
        const std::string stamp = RunStamp(second, n);
        const std::string base = SavedLogBasePath(app, stamp);
        // The .rtf first: the logs list and the look for the previous log go by the .log, which then
        // appears only once the pair is the run's.
        // A name plainly taken is passed over without writing anything; the creating below decides.
        if (fs.attributes(base + ".rtf") || fs.attributes(base + ".log")) continue;
        bool rtfSaved = false;
        std::optional<platform::Failure> rtfFailure;
        try {
            if (!fs.createOwnFile(base + ".rtf", rtf)) continue;
            rtfSaved = true;
        } catch (const platform::Failure& f) {
            rtfFailure = f;  // the .log may still be saved: said once it is
        }
        bool logSaved = false;
        try {
            logSaved = fs.createOwnFile(base + ".log", log);
        } catch (...) {
            if (rtfSaved) quietlyRemove(fs, base + ".rtf");
            throw;
        }
        if (!logSaved) {
            // Another run's .log, a file left there, or a link: this name is not the run's.
            if (rtfSaved) quietlyRemove(fs, base + ".rtf");
            continue;
        }
        saved.stamp = stamp;
        saved.log = true;
        saved.rtf = rtfSaved;
        saved.rtfFailure = std::move(rtfFailure);
        return saved;
    }
    platform::raise(kFileAlreadyExists, "Cannot save the log: every name of the second " +
                                            std::string(second) + " is taken in " + app.facts.logsFolder);
}

}  // namespace nimbrel
