#pragma once
// The ACCPAC part of the Session Log body: one warning line, or the details, modules, licences and
// organisations sections. The writers run their statements through the log body's step.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct AccpacOrganisation;
}

namespace nimbrel {
class App;
class Step;
class ModuleCatalogue;

// The names of the series codes; empty text for codes without one.
std::string ProductSeriesName(int32_t code);
std::string DatabaseSeriesName(int32_t code);
// The series names of the signed-on session, read before the first section (empty when not signed on).
void ReadSeriesNames(App& app, Step& step);

// Everything between the Connection Details and the Database Details sections.
void WriteAccpacPart(App& app, Step& step);
void WriteAccpacDetails(App& app, Step& step);
void WriteAccpacModules(App& app, Step& step);
void WriteAccpacLicences(App& app, Step& step);
void WriteAccpacOrganisations(App& app, Step& step);

// The numbered rows of the modules and licences sections: position + 1, ".", a TAB, the catalogue's
// description of the code (the code itself when it has none) without leading and trailing spaces.
std::string NumberedRows(const std::vector<std::string>& codes, const ModuleCatalogue& catalogue);
// "SAMLTD (Company Database: Sample Company Ltd., System Database: SAMSYS)" or
// "SAMSYS (System Database: Sample System)", each value without leading and trailing spaces.
std::string OrganisationRowText(const platform::AccpacOrganisation& organisation);

}  // namespace nimbrel
