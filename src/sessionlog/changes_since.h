#pragma once
// After a run: how many rows differ from the log saved before it ("3 changes since the last log").
#include <optional>
#include <string>

namespace nimbrel {

class App;

// Starts reading the Logs folder's names on a thread of its own at the start of a run, so that
// PreviousSavedLog after the run has its answer without waiting for years of logs.
void StartLookingForPreviousLog(App& app);
// The newest saved log of the Logs folder other than the latest run's own, or empty when there is none.
std::string PreviousSavedLog(App& app);
// The rows that differ (those that change on every run left out) between the previous log and the latest
// run's; nothing when there is no previous log, or it cannot be read as one.
std::optional<size_t> ChangesSinceLastLog(App& app);
// "3 changes since the last log", "1 change ...", "No changes ...".
std::string ChangesSinceText(size_t count);
// Puts the count in the status bar's second panel, or empties it when there is nothing to compare with.
void ShowChangesSinceLastLog(App& app);

}  // namespace nimbrel
