#pragma once
// The processing run: one Session Log written, shown and saved.
#include <string>

namespace nimbrel {
class App;
struct RunState;

// Why a run's log was not saved when no save statement failed: the run stopped before it (an Abort).
inline constexpr const char* kRunEndedBeforeSave = "The run ended before the log was saved.";
// The status bar's text when a run has ended: "Ready" once its log is saved, otherwise that the log was
// not saved and why, so that nobody takes the older files for this run's.
std::string RunEndStatus(const RunState& run);

// "frmMain.Processing": the run, once per start and once per Refresh (the processing-done flag blocks
// it otherwise); then AutoSend and AutoClose.
void Processing(App& app);
// "frmMain.LogHeader": the banner and the date and timer rows.
void LogHeader(App& app);
// "frmMain.LogFooter": every body section in order, the footer, and the saving of both files.
void LogFooter(App& app);

}  // namespace nimbrel
