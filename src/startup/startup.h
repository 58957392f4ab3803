#pragma once
// Start-up, the settings file and the registry readers.
#include <string>
#include <string_view>

#include "core/app.h"

namespace nimbrel {

namespace modStartup {
// "modStartup.Main": the start-up sequence; ends by showing the main window.
void Main(App& app);
// The command word: the only word of the command line, else empty.
std::string CommandWord(const std::string& commandLine);
}  // namespace modStartup

namespace modFunctions {
// "modFunctions.CheckFolder": decides the Logs folder and creates it when missing.
void CheckFolder(App& app);
// Registry readers; never fail (empty on any failure).
std::string RegReadString(App& app, const std::string& fullPath);
platform::RegistryValue RegReadValue(App& app, const std::string& keyPath, const std::string& valueName);
bool RegKeyExists(App& app, platform::RootKey root, const std::string& subkey);
}  // namespace modFunctions

namespace modINI {
std::string INIRead(App& app, std::string_view section, std::string_view key, const std::string& path);
bool INIWrite(App& app, std::string_view section, std::string_view key, std::string_view value,
              const std::string& path);
// Writes the default of every missing or empty setting.
void LoadSettings(App& app);
// The seven settings with their defaults, in file order.
struct SettingDefault {
    const char* section;
    const char* key;
    std::string value;
};
std::vector<SettingDefault> Defaults(const App& app);
}  // namespace modINI

}  // namespace nimbrel
