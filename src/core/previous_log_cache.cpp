#include "core/previous_log_cache.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "core/app.h"
#include "core/log_files.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {

constexpr std::string_view kHeading = "Nimbrel newest logs 2";
// How long to wait for a folder's times to settle, in 1 ms steps: beyond the clock ticks of every
// platform (4 to 16 ms), well short of what a user would notice.
constexpr int kSettleTries = 60;
constexpr size_t kRecordCap = 4096;  // a record is a few hundred bytes

bool isFile(platform::FileSystem& fs, const std::string& path) {
    const std::optional<uint32_t> a = fs.attributes(path);
    return a && !(*a & platform::attr::kDirectory);
}

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A record of the user's state folder, or nothing where there is none to read.
std::optional<std::string> readRecord(platform::FileSystem& fs, const std::string& path) {
    std::optional<std::string> record;
    quietly([&] {
        // Opened as a regular file or not at all, and read up to a cap: no FIFO or device blocks a start.
        const std::unique_ptr<platform::InputFile> in = fs.openForReading(path);
        std::string text(kRecordCap + 1, '\0');
        size_t got = 0;
        for (size_t n; got < text.size() && (n = in->read(text.data() + got, text.size() - got)) > 0;)
            got += n;
        if (got <= kRecordCap) record = text.substr(0, got);
    });
    return record;
}

constexpr std::string_view kSweepHeading = "Nimbrel temporary files swept 1";

std::string sweepRecordPath(App& app) {
    const std::string state = app.platform.system.userStateFolder();
    return state.empty() ? std::string() : app.join(state, "temporaries-swept");
}

}  // namespace

void NewestLogs::offer(std::string_view n) {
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

std::string RememberedLogsText(const RememberedLogs& r) {
    std::string t(kHeading);
    t += "\nfolder=" + r.folder;
    t += "\nvolume=" + std::to_string(r.stamp.volume);
    t += "\nid=" + std::to_string(r.stamp.id);
    t += "\nmodified=" + std::to_string(r.stamp.modified);
    t += "\nchanged=" + std::to_string(r.stamp.changed);
    t += "\nnewest=" + r.newest.name[0];
    t += "\nsecond=" + r.newest.name[1];
    t += std::string("\ntemporaries=") + (r.temporaries ? "1" : "0");
    return t + "\n";
}

std::optional<RememberedLogs> ParseRememberedLogs(std::string_view text) {
    // Every line in its place: anything else (an older layout, a cut-off file) is not a memory.
    constexpr std::string_view keys[] = {
        "folder=", "volume=", "id=", "modified=", "changed=", "newest=", "second=", "temporaries="};
    std::string_view lines[std::size(keys)];
    size_t at = text.find('\n');
    if (at == std::string_view::npos || text.substr(0, at) != kHeading) return std::nullopt;
    for (size_t i = 0; i < std::size(keys); ++i) {
        const size_t start = at + 1, end = text.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text.substr(start, end - start);
        if (!line.starts_with(keys[i])) return std::nullopt;
        lines[i] = line.substr(keys[i].size());
        at = end;
    }
    if (at + 1 != text.size()) return std::nullopt;
    RememberedLogs r;
    r.folder = std::string(lines[0]);
    if (r.folder.empty() || !parseNumber(lines[1], r.stamp.volume) || !parseNumber(lines[2], r.stamp.id) ||
        !parseNumber(lines[3], r.stamp.modified) || !parseNumber(lines[4], r.stamp.changed))
        return std::nullopt;
    // The names as the pass would hold them: saved logs' names, newest first.
    for (const std::string_view n : {lines[5], lines[6]}) {
        if (n.empty()) continue;
        if (!IsSavedLogName(n) || n.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
        r.newest.offer(n);
    }
    if (r.newest.name[0] != lines[5] || r.newest.name[1] != lines[6]) return std::nullopt;
    if (lines[7] != "0" && lines[7] != "1") return std::nullopt;
    r.temporaries = lines[7] == "1";
    return r;
}

std::string RememberedLogsPath(App& app) {
    const std::string state = app.platform.system.userStateFolder();
    return state.empty() ? std::string() : app.join(state, "newest-logs");
}

std::optional<platform::FolderStamp> SettledFolderStamp(platform::FileSystem& fs, const std::string& folder) {
    std::optional<platform::FolderStamp> s = fs.folderStamp(folder);
    for (int tries = 0; s && !s->settled && tries < kSettleTries; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s = fs.folderStamp(folder);
    }
    return s;
}

void PreviousLogSearch::finishPass() {
    if (!pass.valid()) return;
    try {
        found = pass.get();
    } catch (...) {
        failure = std::current_exception();
    }
}

FoundLogs ReadNewestLogs(platform::FileSystem& fs, const std::string& folder,
                         std::optional<platform::FolderStamp> before) {
    FoundLogs found;
    if (!before) before = fs.folderStamp(folder);
    fs.forEachName(folder, [&](std::string_view name, bool isDirectory) {
        if (!isDirectory && IsSavedLogName(name)) {
            found.newest.offer(name);
        } else if (!found.temporaries && name.starts_with('.')) {
            const std::optional<std::string> of = platform::temporaryFileFinalName(name);
            found.temporaries = of && IsProgramLogsFile(*of);
        }
        return true;
    });
    const std::optional<platform::FolderStamp> after = fs.folderStamp(folder);
    // Settled before the pass: a change during it would have moved the times.
    if (before && after && before->settled && before->sameFolderState(*after)) found.provenFor = before;
    return found;
}

std::optional<FoundLogs> RecallNewestLogs(App& app, const std::string& folder) {
    platform::FileSystem& fs = app.platform.fs;
    const std::string path = RememberedLogsPath(app);
    if (path.empty()) return std::nullopt;
    std::optional<RememberedLogs> r;
    if (const std::optional<std::string> text = readRecord(fs, path)) r = ParseRememberedLogs(*text);
    if (!r || r->folder != folder) return std::nullopt;
    const std::optional<platform::FolderStamp> now = fs.folderStamp(folder);
    if (!now || !now->sameFolderState(r->stamp)) return std::nullopt;
    for (const std::string& name : r->newest.name)
        if (!name.empty() && !isFile(fs, app.join(folder, name))) return std::nullopt;
    return FoundLogs{std::move(r->newest), now, r->temporaries};
}

bool LogsFolderProvenFreeOfTemporaryFiles(App& app) {
    const std::optional<FoundLogs> r = RecallNewestLogs(app, app.facts.logsFolder);
    return r && !r->temporaries;
}

std::string SweepRecordText(const std::string& folder, int64_t sweptUnixSeconds) {
    return std::string(kSweepHeading) + "\nfolder=" + folder + "\nswept=" + std::to_string(sweptUnixSeconds) +
           "\n";
}

std::optional<int64_t> ParseSweepRecord(std::string_view text, const std::string& folder) {
    const std::string opening = std::string(kSweepHeading) + "\nfolder=" + folder + "\nswept=";
    if (!text.starts_with(opening) || !text.ends_with('\n')) return std::nullopt;
    int64_t swept = 0;
    if (!parseNumber(text.substr(opening.size(), text.size() - opening.size() - 1), swept))
        return std::nullopt;
    return swept;
}

bool LogsFolderSweptLately(App& app, int64_t nowUnixSeconds) {
    const std::string path = sweepRecordPath(app);
    if (path.empty()) return false;
    const std::optional<std::string> text = readRecord(app.platform.fs, path);
    const std::optional<int64_t> swept = text ? ParseSweepRecord(*text, app.facts.logsFolder) : std::nullopt;
    // A time ahead of the clock (the clock was put back) proves nothing.
    return swept && *swept <= nowUnixSeconds && nowUnixSeconds - *swept < kSweepIntervalSeconds;
}

void RememberSweep(App& app, int64_t sweptUnixSeconds) {
    quietly([&] {
        const std::string path = sweepRecordPath(app);
        if (path.empty()) return;
        app.platform.fs.makeSureDirectoryPathExists(app.platform.system.userStateFolder() + app.sep());
        app.platform.fs.writeOwnFile(path, SweepRecordText(app.facts.logsFolder, sweptUnixSeconds));
    });
}

namespace {

// Writes the record once the folder's times have settled on the state the save left (a change within
// the clock's tick of the save would not move them), under the lock the saves take; gives up when the
// folder changed meanwhile, or its times do not settle soon.
void writeWhenSettled(platform::FileSystem& fs, const std::string& state, const std::string& path,
                      RememberedLogs& r, const platform::FolderStamp& saved) {
    const std::unique_ptr<platform::HeldFolderLock> lock = fs.lockFolder(state);
    if (!lock) return;
    for (int tries = 0;; ++tries) {
        const std::optional<platform::FolderStamp> now = fs.folderStamp(r.folder);
        if (!now || !now->sameFolderState(saved)) return;
        if (now->settled) {
            r.stamp = *now;
            break;
        }
        if (tries == kSettleTries) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fs.writeOwnFile(path, RememberedLogsText(r));
}

}  // namespace

LogsFolderSave::LogsFolderSave(App& app) : app_(app) {
    // The names being read are read before the save: what they hold for is then the folder before it
    // (and the answer is wanted right after the save anyway).
    if (PreviousLogSearch* search = app.run.previousLogSearch.get()) search->finishPass();
    quietly([&] {
        const std::string state = app.platform.system.userStateFolder();
        if (!state.empty()) lock_ = app.platform.fs.lockFolder(state);
        locked_ = std::chrono::steady_clock::now();
        PreviousLogSearch* search = app.run.previousLogSearch.get();
        if (lock_ && search && search->folder == app.facts.logsFolder)
            search->beforeSave = app.platform.fs.folderStamp(search->folder);
    });
}

LogsFolderSave::~LogsFolderSave() {
    quietly([&] {
        PreviousLogSearch* search = app_.run.previousLogSearch.get();
        // Another copy waits about a second for the lock and then saves without it: a save held longer
        // (an error question asked in it) may have had such a save in it, and is not remembered.
        const bool heldShort = std::chrono::steady_clock::now() - locked_ < std::chrono::milliseconds(500);
        if (lock_ && search && search->beforeSave && heldShort)
            search->afterSave = app_.platform.fs.folderStamp(search->folder);
    });
}

void RememberNewestLogs(App& app) {
    quietly([&] {
        PreviousLogSearch* search = app.run.previousLogSearch.get();
        if (!search || !app.run.logSaved || search->folder != app.facts.logsFolder) return;
        platform::FileSystem& fs = app.platform.fs;
        const std::string state = app.platform.system.userStateFolder();
        const std::string path = RememberedLogsPath(app);
        if (path.empty()) return;
        if (!search->beforeSave) {
            // The save was not held apart from other copies' (no state folder yet): make the folder for
            // the next run, remember nothing now.
            fs.makeSureDirectoryPathExists(state + app.sep());
            return;
        }
        search->finishPass();
        // What the run knew must have held until its save, and the save must be the one change since.
        if (!search->found || !search->found->provenFor || !search->afterSave ||
            !search->found->provenFor->sameFolderState(*search->beforeSave))
            return;
        RememberedLogs r{search->folder, {}, search->found->newest, search->found->temporaries};
        r.newest.offer(SavedLogBaseName(app.run.logStamp) + ".log");
        // The wait for the folder's times to settle runs beside the rest of the run (and its end).
        auto write = [&fs, state, path, r, saved = *search->afterSave]() mutable {
            quietly([&] { writeWhenSettled(fs, state, path, r, saved); });
        };
        try {
            search->remembering = std::async(std::launch::async, std::move(write));
        } catch (const std::system_error&) {
            write();  // no thread to spare
        }
    });
}

}  // namespace nimbrel
