#pragma once
#include <string>
#include <string_view>
// The writers of the Session Log body. Each runs its statements through the caller's step, so a failure
// is reported under the procedure that writes the log, and Retry repeats only the failing statement.
namespace nimbrel {
class App;
class Step;
class Ui;
class SessionLog;
class CMemoryStatus;
struct StartupFacts;
struct OfficeVersions;
struct DatabaseVersions;

// What every body writer works with: the document, the status bar and the caller's step. A writer that
// needs no more takes the facts it writes as arguments; one that reads the settings file, the registry or
// the network takes the App.
struct Section {
    SessionLog& log;
    Ui& ui;
    Step& step;
};

void WriteSoftwareDetails(Section section, const StartupFacts& facts, const std::string& executable);
void WriteSoftwareSettings(App& app, Step& step);
void WriteComputerDetails(App& app, Step& step);
// Memory figures from the process's memory status; none (start-up never got so far) writes zeros.
void WriteMemoryDetails(Section section, const CMemoryStatus* memory);
// WriteConnectionDetails: sessionlog/connection.h
// ReadSeriesNames, WriteAccpacPart: sessionlog/accpac/accpac_sections.h
void WriteDatabaseDetails(Section section, const DatabaseVersions& databases);
void WriteCrystalDetails(App& app, Step& step);
void WriteOfficeDetails(Section section, const OfficeVersions& office);
void WriteFooter(App& app, Step& step);
void SaveLog(App& app, Step& step);

// The probes that run before the body is written. They absorb every failure of their own.
OfficeVersions ProbeOfficeVersions(App& app);
DatabaseVersions ProbeDatabaseVersions(App& app);
std::string CrystalRuntimeVersion(App& app);
std::string CrystalReportsLabel(App& app);
// "16.0.4266" gives "16.0": the major version, ".", and the first digit of the minor.
std::string ShortOfficeVersion(const std::string& version);

}  // namespace nimbrel
