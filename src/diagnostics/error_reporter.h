#pragma once
// The error reporter: the error record, the daily error log, the question, the screenshot and the
// fallback message log.
#include <string>
#include <string_view>

#include "core/procedure.h"
#include "core/ui.h"
#include "platform/clock.h"
#include "platform/failure.h"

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

int ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                const platform::Failure& failure);
int WriteErrorLog(App& app, const std::string& summary, const std::string& record,
                  const platform::LocalTime& time, bool ask, Buttons buttons, const ReportFacts& facts);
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
};

}  // namespace modErrorHandler
}  // namespace nimbrel
