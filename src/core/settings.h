#pragma once
// The settings file: the seven settings declared once, and the readers and writer of the file. Every
// reader reads the file at the moment of use, so a change saved in the Options window counts at once.
#include <array>
#include <string>
#include <string_view>

namespace nimbrel {

class App;

enum class Setting { LogTimers, DisableACCPAC, SplashScreen, DisableEmail, EmailTo, AutoSend, AutoClose };

// One setting: where it lives in the file, its default, how the Options window captions it and how the
// Software Settings section of the log writes it.
struct SettingInfo {
    Setting id;
    const char* section;
    const char* key;
    const char* defaultValue;  // nullptr: the support address with its display name (EmailTo)
    const char* caption;       // the Options window's caption, with its accelerator
    const char* toolTip;       // the Options window's tool tip; empty for none
    int tabs;                  // TAB characters between the key and the colon in the log
    bool flag;                 // "1" or "0"; otherwise free text
};

// The seven settings in file order.
const std::array<SettingInfo, 7>& SettingsTable();
const SettingInfo& Describe(Setting setting);

// The optional settings of the [Mail] section, for an administrator who sends by a server of their own.
// The program only reads them: start-up writes none, the Options window shows none and the log lists
// none, so a file without them stays without them.
enum class OptionalSetting { SmtpUrl, RequireTLS, From, Redact };

struct OptionalSettingInfo {
    OptionalSetting id;
    const char* section;
    const char* key;
    const char* meaning;
    const char* whenAbsent;  // what counts while the key is absent or empty
};

const std::array<OptionalSettingInfo, 4>& OptionalSettingsTable();
const OptionalSettingInfo& Describe(OptionalSetting setting);

namespace modINI {
// The value of key in section of the settings file at path (at most 254 characters, as the profile
// reader hands them out); empty when absent.
std::string INIRead(App& app, std::string_view section, std::string_view key, const std::string& path);
// "modINI.INIWrite": the profile writer's result (false when the file could not be written).
bool INIWrite(App& app, std::string_view section, std::string_view key, std::string_view value,
              const std::string& path);
// Writes the default of every missing or empty setting.
void LoadSettings(App& app);
// The value LoadSettings writes for a setting; EmailTo's is also the recipient when the file's is empty.
std::string DefaultValue(const App& app, Setting setting);
// One setting of the program's settings file, read now / written now.
std::string Read(App& app, Setting setting);
bool Write(App& app, Setting setting, std::string_view value);
// An optional setting, read now; empty when absent. There is no writer.
std::string Read(App& app, OptionalSetting setting);
}  // namespace modINI

}  // namespace nimbrel
