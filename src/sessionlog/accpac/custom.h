#pragma once
// modCustom: the module keys of the active company, the licence files of the programs folder and the
// module catalogue that names both.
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
// catalogue, replacing what an earlier load put there. A missing file leaves the catalogue as it was.
void ReadCSVFile(App& app, const std::string& name);
// "modCustom.GetLicenses": the codes of the licence files in the session's programs folder, then the
// catalogue once more.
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
// Loads the lines of a catalogue text into catalogue, each under its own step; a line without a comma
// fails its step ("Subscript out of range"), naming the file and the line.
void LoadCatalogue(std::string_view text, const std::string& path, ModuleCatalogue& catalogue, Step& step);

}  // namespace modCustom
}  // namespace nimbrel
