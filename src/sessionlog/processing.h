#pragma once
// The processing run: one Session Log written, shown and saved.
namespace nimbrel {
class App;

// "frmMain.Processing": the run, once per start and once per Refresh (the processing-done flag blocks
// it otherwise); then AutoSend and AutoClose.
void Processing(App& app);
// "frmMain.LogHeader": the banner and the date and timer rows.
void LogHeader(App& app);
// "frmMain.LogFooter": every body section in order, the footer, and the saving of both files.
void LogFooter(App& app);

}  // namespace nimbrel
