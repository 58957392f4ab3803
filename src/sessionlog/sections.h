#pragma once
#include <string>
#include <string_view>
// The writers of the Session Log body. Each runs its statements through the caller's step, so a failure
// is reported under the procedure that writes the log, and Retry repeats only the failing statement.
namespace nimbrel {
class App;
class Step;

void WriteSoftwareDetails(App& app, Step& step);
void WriteSoftwareSettings(App& app, Step& step);
void WriteComputerDetails(App& app, Step& step);
void WriteMemoryDetails(App& app, Step& step);
// WriteConnectionDetails: sessionlog/connection.h
// ReadSeriesNames, WriteAccpacPart: sessionlog/accpac/accpac_sections.h
void WriteDatabaseDetails(App& app, Step& step);
void WriteCrystalDetails(App& app, Step& step);
void WriteOfficeDetails(App& app, Step& step);
void WriteFooter(App& app, Step& step);
void SaveLog(App& app, Step& step);

// The probes that run before the body is written. They absorb every failure of their own.
void ProbeOfficeVersions(App& app);
void ProbeDatabaseVersions(App& app);
std::string CrystalRuntimeVersion(App& app);
std::string CrystalReportsLabel(App& app);
// "16.0.4266" gives "16.0": the major version, ".", and the first digit of the minor.
std::string ShortOfficeVersion(const std::string& version);

}  // namespace nimbrel
