#pragma once
// The error reporter: the error record, the daily error log, the question, the screenshot and the
// fallback message log.
#include <map>
#include <string>
#include <string_view>

#include "core/procedure.h"
#include "core/ui.h"
#include "platform/failure.h"
#include "platform/local_time.h"

namespace nimbrel {
class App;

namespace modErrorHandler {

// Everything one report shows.
struct ReportFacts {
    std::string trace;
    std::string productName;
    std::string executable;  // as the platform shows it (with ".exe" on Windows)
    std::string programFolder;
    std::string processor;
    std::string osName;
    std::string user;
    std::string reportTime;  // the user's general date-and-time format
    std::string ipAddress;
    std::string domainName;
    std::string totalMemory;
    std::string availableMemory;
    std::string memoryLoad;
    std::string excelVersion;
    std::string outlookVersion;
    std::string procedure;  // "Nimbrel." + qualified name
    std::string line;
    std::string number;
    std::string description;
    std::string extra;
};

std::string ErrorRecord(const ReportFacts& f);
std::string Summary(const ReportFacts& f);
// The record written to the message log when the error log itself cannot be written.
std::string FallbackRecord(const ReportFacts& f);
// "vbOK", "vbAbort", "vbRetry", "vbIgnore"; empty for answers without a name.
std::string AnswerName(int answer);

// The screenshots a day may hold: every record is kept, but a full-screen bitmap costs megabytes, and a
// failure that keeps coming back (a key held down on Retry) must not fill the disk. The first few of
// each procedure in one program session, and no more than a day's budget in the folder, counted by
// name in one pass over it. A record whose screenshot was not saved says so.
inline constexpr int kScreenshotsPerProcedure = 3;
inline constexpr int kScreenshotsPerDay = 20;
// The screenshots taken so far in this program session, by day and procedure.
struct ScreenshotTally {
    std::map<std::string, int> taken;
};
// Empty when the screenshot may be saved; otherwise the record's line that says why it was not.
std::string ScreenshotSkipped(App& app, const std::string& procedure, const std::string& screenshot,
                              const platform::LocalTime& time, ScreenshotTally* tally);
// The extra text of the record told when a failure repeated: how often, and the answer each repeat got.
std::string RepeatsText(long long repeats, int answer);

int ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                const platform::Failure& failure, ScreenshotTally* tally = nullptr);
// ask false writes the record alone: no question and no screenshot (nothing new is on the screen).
int WriteErrorLog(App& app, const std::string& summary, const std::string& record,
                  const platform::LocalTime& time, bool ask, Buttons buttons, const ReportFacts& facts,
                  ScreenshotTally* tally = nullptr);
// The record of a failure that repeated after it was reported: written without a question.
void ReportRepeats(App& app, std::string_view procedure, const platform::Failure& last, long long repeats,
                   int answer);
void WriteMessageLog(App& app, const std::string& message);
void SaveScreenshot(App& app, const std::string& path);
void PumpMessages(App& app);
void SetBusyPointer(App& app, bool busy);
void ShowFatalError(App& app, const std::string& description);

// The reporter behind the procedure frame.
class Reporter : public ErrorSink {
public:
    int ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                    const platform::Failure& failure) override;
    void ShowFatalError(App& app, const std::string& description) override;
    void ReportRepeats(App& app, std::string_view procedure, const platform::Failure& last, long long repeats,
                       int answer) override;

private:
    ScreenshotTally screenshots_;
};

}  // namespace modErrorHandler
}  // namespace nimbrel
