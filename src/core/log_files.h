#pragma once
// The names of what the program saves in its Logs folder: each run's pair "NB-<stamp>.log" and
// "NB-<stamp>.rtf", beside the error logs; every one of them starts with the product code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace nimbrel {

class App;

// How runs name their pair, many of them in one second included. A run's stamp is the second it saves
// in, "YYYYMMDD-HHmmss" (local time); the first run to save in that second takes "NB-<second>.log" and
// ".rtf", the next ones "NB-<second>_002", "_003" ... "_999". A run claims its name by creating the
// files, which never replaces anything (FileSystem::createOwnFile): the .rtf first, then the .log; a
// name any of the two is taken under (by another run, a file left there, or a link planted there) goes
// to the next number, so no run replaces another's log. "_" sorts after the "." of the plain stamp's
// ".log" and the numbers have three digits, so the names, compared without case, put the runs of one
// second in the order they saved, and every second after the one before it: newest first by name
// still lists them newest first. The stamp of a run (RunState::logStamp, the JSON's "logStamp") is
// the whole word, "20261224-093015" or "20261224-093015_002"; both files of a run carry the same one.
inline constexpr int kRunsPerSecond = 999;
// The stamp of the n-th run (1-based) to save in second.
std::string RunStamp(std::string_view second, int n);
// Whether stamp is of the form a run's stamp has.
bool IsRunStamp(std::string_view stamp);

// "NB-<stamp>": a run's pair of files without the extension.
std::string SavedLogBaseName(std::string_view stamp);
// The same in the Logs folder.
std::string SavedLogBasePath(const App& app, std::string_view stamp);
// A saved Session Log's file name: the product code exactly first, and ".log" in any case.
bool IsSavedLogName(std::string_view name);
// A file the program wrote to its Logs folder: the product code exactly first (Clear deletes them all).
bool IsProgramLogsFile(std::string_view name);
// The search pattern of the saved logs in a folder ("nb*.log").
std::string SavedLogPattern();

// What saving a run's pair did. stamp is the name claimed (the second itself when nothing could be
// claimed); rtfFailure holds the .rtf's failure when the .log was saved but the .rtf was not.
struct SavedPair {
    std::string stamp;
    bool log = false, rtf = false;
    std::optional<platform::Failure> rtfFailure;
};
// A temporary file of one of the program's own files is stale once nobody wrote to it for a day: the
// run that made it was ended by force (a kill, a power cut), and nothing else will remove it.
inline constexpr int64_t kStaleTemporarySeconds = 24 * 60 * 60;
// Removes the stale temporary files of the program's own files ("NB-...") from the Logs folder, by
// the exact form of the temporary names and nothing else; never throws.
void RemoveStaleTemporaryFiles(App& app);

// Saves the pair of a run that saves in second under the first name of that second no file holds (see
// above). Throws platform::Failure when the .log cannot be saved (nothing of the run is left then).
SavedPair SaveRunPair(App& app, std::string_view second, std::string_view log, std::string_view rtf);

}  // namespace nimbrel
