#include "core/settings.h"

#include "core/app.h"
#include "core/app_config.h"
#include "core/procedure.h"
#include "core/ui.h"
#include "platform/platform.h"

namespace nimbrel {

const std::array<SettingInfo, 7>& SettingsTable() {
    static const std::array<SettingInfo, 7> table{{
        {Setting::LogTimers, "Options", "LogTimers", "1", "&Log Timers?", "", 3, true},
        {Setting::DisableACCPAC, "Options", "DisableACCPAC", "0", "Disable &ACCPAC checks?", "", 2, true},
        {Setting::SplashScreen, "General", "SplashScreen", "1", "Show &Splash Screen?", "", 3, true},
        {Setting::DisableEmail, "General", "DisableEmail", "0", "Disable &Email?", "", 3, true},
        {Setting::EmailTo, "General", "EmailTo", nullptr, "S&upport Email:", "", 3, false},
        {Setting::AutoSend, "General", "AutoSend", "0", "Au&toSend?",
         "Automatically send the output logs when the analysis completes", 3, true},
        {Setting::AutoClose, "General", "AutoClose", "0", "Auto&Close?",
         "Automatically close the utility when analysis completes", 3, true},
    }};
    return table;
}

const SettingInfo& Describe(Setting setting) { return SettingsTable()[static_cast<size_t>(setting)]; }

const std::array<OptionalSettingInfo, 4>& OptionalSettingsTable() {
    static const std::array<OptionalSettingInfo, 4> table{{
        {OptionalSetting::SmtpUrl, "Mail", "SmtpUrl",
         "The mail server: smtp://host:port (STARTTLS when offered) or smtps://host:port",
         "smtp://localhost:25"},
        {OptionalSetting::RequireTLS, "Mail", "RequireTLS",
         "1: never send over a connection that stays unencrypted", "0 (send as the server allows)"},
        {OptionalSetting::From, "Mail", "From", "The sender of the e-mail, as the server is told it",
         "the login name @ the computer name"},
        {OptionalSetting::Redact, "Mail", "Redact",
         "1: the e-mail carries copies of the logs with the personal details hidden",
         "0 (the logs as saved)"},
    }};
    return table;
}

const OptionalSettingInfo& Describe(OptionalSetting setting) {
    return OptionalSettingsTable()[static_cast<size_t>(setting)];
}

namespace modINI {

std::string INIRead(App& app, std::string_view section, std::string_view key, const std::string& path) {
    return app.platform.profile.read(section, key, path);
}

bool INIWrite(App& app, std::string_view section, std::string_view key, std::string_view value,
              const std::string& path) {
    Trace trace{app, "modINI.INIWrite"};
    return app.platform.profile.write(section, key, value, path);
}

std::string DefaultValue(const App& app, Setting setting) {
    const SettingInfo& s = Describe(setting);
    return s.defaultValue ? std::string(s.defaultValue) : "Brindle Works <" + app.config.supportAddress + ">";
}

void LoadSettings(App& app) {
    for (const auto& s : SettingsTable()) {
        if (!Read(app, s.id).empty() || Write(app, s.id, DefaultValue(app, s.id))) continue;
        // A full or read-only program folder: the rest would fail the same way. The run goes on with
        // the defaults, and the user learns which file and why.
        const std::string why = app.platform.profile.writeFailure();
        app.facts.settingsWriteFailure = why.empty() ? "the file could not be written" : why;
        app.ui.messageBox({"The settings file " + app.facts.settingsPath + " could not be written (" +
                               app.facts.settingsWriteFailure + "). This run uses the default settings.",
                           App::productName(), Buttons::OK, Icon::Exclamation});
        return;
    }
}

std::string Read(App& app, Setting setting) {
    const SettingInfo& s = Describe(setting);
    std::string value = INIRead(app, s.section, s.key, app.facts.settingsPath);
    if (value.empty() && !app.facts.settingsWriteFailure.empty()) return DefaultValue(app, setting);
    return value;
}

bool Write(App& app, Setting setting, std::string_view value) {
    const SettingInfo& s = Describe(setting);
    return INIWrite(app, s.section, s.key, value, app.facts.settingsPath);
}

std::string Read(App& app, OptionalSetting setting) {
    const OptionalSettingInfo& s = Describe(setting);
    return INIRead(app, s.section, s.key, app.facts.settingsPath);
}

}  // namespace modINI
}  // namespace nimbrel
