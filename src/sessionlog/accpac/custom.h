#pragma once
// modCustom: the module keys of the active company, the licence files of the programs folder and the
// module catalogue that names both.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accpac.h"
#include "platform/filesystem.h"

namespace nimbrel {
class App;
class Step;
class ModuleCatalogue;

namespace modCustom {

// "modCustom.GetModules": the keys of the company's active applications, then the catalogue.
void GetModules(App& app);
// "modCustom.CreateModulesRecordSet": the catalogue exists and is ordered by Key.
void CreateModulesRecordSet(App& app);
// "modCustom.ReadCSVFile": reads name from the program folder; "modules.dat" (exactly) fills the
// catalogue, replacing what an earlier load put there, with the rows a run can look up: the collected
// module keys, and any key of at most two characters (a licence code's). The file is read as a stream;
// its bad lines are one failure naming the first and their number. A missing file leaves the catalogue
// as it was.
void ReadCSVFile(App& app, const std::string& name);
// "modCustom.GetLicenses": the codes of the licence files in the session's programs folder, then the
// catalogue, unless this run has read it already.
void GetLicenses(App& app);

// The keys of the entries whose Sequence is "00" and whose Id is not empty, in the list's order. Each
// entry is read under its own step.
std::vector<std::string> CollectModuleKeys(platform::AccpacApplications& applications, Step& step);
// "pls" for product series 4, "lic" for any other.
std::string LicenceExtension(int32_t productSeries);
// The two-character codes of the licence files among files (folders left out), in their order: a file
// counts when its name ends in "." and the extension in any letter case; its code is the first two
// characters of its name.
std::vector<std::string> LicenceCodes(const std::vector<platform::FileInfo>& files,
                                      std::string_view extension);
// What one read of a catalogue found: its lines, and the lines that are not Key,Description lines (no
// comma, or longer than the cap), with the first of them.
struct CatalogueRead {
    size_t lines = 0;
    size_t bad = 0;
    size_t firstBad = 0;  // its number, from 1
    std::string firstBadText;
    bool firstBadTooLong = false;
    size_t rowsBeforeFirstBad = 0;  // rows the catalogue held when the first bad line came
};
// Reads a catalogue piece by piece into catalogue (after what it holds): each line as UTF-8, or as
// code page 1252 when it is not; bad lines are counted, not loaded. Only rows whose key (in
// ModuleCatalogue::OrderKey form) `wanted` accepts are kept (all when it is empty), and only the first
// row of each key.
CatalogueRead LoadCatalogue(platform::InputFile& reader, ModuleCatalogue& catalogue,
                            const std::function<bool(const std::string&)>& wanted);
// The description of the failure of a catalogue with bad lines: the first one, and how many there are.
std::string BadCatalogueText(const CatalogueRead& read, const std::string& path);

}  // namespace modCustom
}  // namespace nimbrel
