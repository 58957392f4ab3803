#pragma once
// The newest saved logs of the Logs folder, remembered between starts in the user's state folder (outside
// the Logs folder, so that remembering changes nothing there): finding the log before a run's then costs
// one look-up instead of a pass over years of names. The memory is used only while it proves current: the
// same folder, its times unchanged since it was written, and the logs it names still there. Otherwise the
// names are read again, and the memory is renewed after the run's save.
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filesystem.h"

namespace nimbrel {

class App;

// The two newest saved logs of a folder by name (the stamp in a name orders the logs as the logs list
// does). Two, so that the newest other than a run's own is known whether the run's own is there yet or
// not.
struct NewestLogs {
    std::string name[2], key[2];
    void offer(std::string_view name);
    bool operator==(const NewestLogs& o) const { return name[0] == o.name[0] && name[1] == o.name[1]; }
};

// What is remembered: the folder, its stamp when the names held, the names, and whether the folder held
// temporary files of the program's then (left by a run ended by force, or not stale yet).
struct RememberedLogs {
    std::string folder;
    platform::FolderStamp stamp;
    NewestLogs newest;
    bool temporaries = false;
};
std::string RememberedLogsText(const RememberedLogs& r);
std::optional<RememberedLogs> ParseRememberedLogs(std::string_view text);
// Where it is kept: a file of the user's state folder; empty where there is none.
std::string RememberedLogsPath(App& app);

// The names read by one pass over the folder, with the folder's stamp when nothing changed since before
// (taken before the pass when not given) and a later change would show; else no stamp: the names are
// right, but not to be remembered.
struct FoundLogs {
    NewestLogs newest;
    std::optional<platform::FolderStamp> provenFor;
    bool temporaries = false;  // temporary files of the program's own files seen
};
FoundLogs ReadNewestLogs(platform::FileSystem& fs, const std::string& folder,
                         std::optional<platform::FolderStamp> before = std::nullopt);
// The folder's stamp once its times have settled: names read after a change within the last clock tick
// could not be remembered, as a change within the same tick would not show. Waits a few milliseconds at
// most, and only where the folder changed that recently (the names are read on a thread of their own).
std::optional<platform::FolderStamp> SettledFolderStamp(platform::FileSystem& fs, const std::string& folder);

// The remembered logs of folder when they prove current (with the stamp they hold for), else nothing.
std::optional<FoundLogs> RecallNewestLogs(App& app, const std::string& folder);
// The Logs folder proves unchanged since it held no temporary file of the program's: there is nothing
// stale to look for in it.
bool LogsFolderProvenFreeOfTemporaryFiles(App& app);

// When the Logs folder was last looked at for stale temporary files, remembered in the user's state
// folder. A temporary file turns stale only after a day, so looking at most once an hour removes each
// within a day and an hour of its run's end, and spares every other start a pass over years of logs.
inline constexpr int64_t kSweepIntervalSeconds = 60 * 60;
std::string SweepRecordText(const std::string& folder, int64_t sweptUnixSeconds);
std::optional<int64_t> ParseSweepRecord(std::string_view text, const std::string& folder);
// The Logs folder was looked at within the interval before now (Unix seconds).
bool LogsFolderSweptLately(App& app, int64_t nowUnixSeconds);
// Notes that the Logs folder was looked at; never fails (a start without the note looks again).
void RememberSweep(App& app, int64_t sweptUnixSeconds);

// One run's search for the previous log: remembered, or read on a thread of its own while the run goes
// on; and what the run's save saw of the folder.
struct PreviousLogSearch {
    std::string folder;
    std::optional<FoundLogs> found;  // the answer, once known
    std::future<FoundLogs> pass;     // the names being read
    std::exception_ptr failure;      // why the names could not be read
    bool taken = false;              // the answer was given once; a later question reads the names again
    std::optional<platform::FolderStamp> beforeSave, afterSave;  // taken under the save lock
    std::future<void> remembering;  // the memory being written (waited for when the search goes)
    // Waits for the names being read, if they are.
    void finishPass();
};

// Holds the Logs folder's saves of every copy of the program apart for as long as it lives (a run's save
// of its pair), and notes the folder's stamp before and after, so that the remembered logs can be renewed
// only when the run's own pair was the one change.
class LogsFolderSave {
public:
    explicit LogsFolderSave(App& app);
    ~LogsFolderSave();
    LogsFolderSave(const LogsFolderSave&) = delete;
    LogsFolderSave& operator=(const LogsFolderSave&) = delete;

private:
    App& app_;
    std::unique_ptr<platform::HeldFolderLock> lock_;
    std::chrono::steady_clock::time_point locked_;
};

// After the run saved its log: remembers the newest logs with the run's own, when what the run knew of the
// folder held up to its save and nothing else changed since. Never fails; the writing goes on beside the
// rest of the run.
void RememberNewestLogs(App& app);

}  // namespace nimbrel
