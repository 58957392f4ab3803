#include "startup/startup.h"

#include <vector>

#include "core/procedure.h"
#include "core/text.h"
#include "version.h"

namespace nimbrel {

namespace modFunctions {

std::string RegReadString(App& app, const std::string& fullPath) {
    try {
        const auto v = app.platform.registry.read(fullPath);
        if (auto s = std::get_if<std::string>(&v)) return *s;
        if (auto n = std::get_if<int64_t>(&v)) return std::to_string(*n);
        if (auto l = std::get_if<std::vector<std::string>>(&v)) {
            std::string joined;
            for (const auto& x : *l) joined += (joined.empty() ? "" : " ") + x;
            return joined;
        }
    } catch (...) {
    }
    return {};
}

platform::RegistryValue RegReadValue(App& app, const std::string& keyPath, const std::string& valueName) {
    try {
        return app.platform.registry.read(keyPath + "\\" + valueName);
    } catch (...) {
        return {};
    }
}

bool RegKeyExists(App& app, platform::RootKey root, const std::string& subkey) {
    try {
        return app.platform.registry.keyExists(root, subkey);
    } catch (...) {
        return false;
    }
}

void CheckFolder(App& app) {
    Procedure proc{app, "modFunctions.CheckFolder"};
    proc.run([&](Step& step) {
        std::string location;
        step([&] {
            const auto v = RegReadValue(
                app,
                "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harrow Desk",
                "InstallLocation");
            if (auto s = std::get_if<std::string>(&v)) location = *s;
        });
        step([&] {
            app.facts.logsFolder =
                location.empty() ? app.join(app.facts.programFolder, "Logs") : app.join(location, "Logs");
        });
        step([&] {
            auto a = app.platform.fs.attributes(app.facts.logsFolder);
            if (!a || !(*a & platform::attr::kDirectory)) app.platform.fs.createFolder(app.facts.logsFolder);
        });
    });
}

}  // namespace modFunctions

namespace modINI {

std::string INIRead(App& app, std::string_view section, std::string_view key, const std::string& path) {
    std::string v = app.platform.profile.read(section, key, path);
    if (v.size() > 254) v.resize(254);
    return v;
}

bool INIWrite(App& app, std::string_view section, std::string_view key, std::string_view value,
              const std::string& path) {
    Procedure proc{app, "modINI.INIWrite"};
    return app.platform.profile.write(section, key, value, path);
}

std::vector<SettingDefault> Defaults(const App& app) {
    return {
        {"Options", "LogTimers", "1"},
        {"Options", "DisableACCPAC", "0"},
        {"General", "SplashScreen", "1"},
        {"General", "DisableEmail", "0"},
        {"General", "EmailTo", "Brindle Works <" + app.config.supportAddress + ">"},
        {"General", "AutoSend", "0"},
        {"General", "AutoClose", "0"},
    };
}

void LoadSettings(App& app) {
    for (const auto& d : Defaults(app))
        if (INIRead(app, d.section, d.key, app.facts.settingsPath).empty())
            INIWrite(app, d.section, d.key, d.value, app.facts.settingsPath);
}

}  // namespace modINI

namespace modStartup {

std::string CommandWord(const std::string& commandLine) {
    if (commandLine.empty()) return {};
    size_t parts = 1;
    for (char c : commandLine)
        if (c == ' ') ++parts;
    return parts == 1 ? commandLine : std::string();
}

namespace {
// "modErrorHandler.GetCPUInfo": the processor facts. A failure reaches the caller's trap.
std::string GetCPUInfo(App& app) {
    Procedure proc{app, "modErrorHandler.GetCPUInfo"};
    std::string cpu;
    for (const auto& p : app.platform.processors.instances()) {
        // The family number gets a label of its own, so it does not run onto the processor name.
        if (!cpu.empty()) cpu += "; ";
        cpu += p.name + " Family " + p.family + ", " + p.manufacturer;
        app.facts.processorDescription += p.description;
        app.facts.processorSpeed = p.currentClockSpeed + " Mhz";
    }
    return cpu;
}
}  // namespace

void Main(App& app) {
    Procedure proc{app, "modStartup.Main"};
    proc.run([&](Step& step) {
        auto& sys = app.platform.system;
        step([&] {
            app.memory.emplace(app.platform.memory, app.platform.locale);
            app.stopwatch.emplace(app.platform.clock);
        });
        step([&] { app.stopwatch->Reset(); });
        step([&] {
            try {
                app.facts.computerName = sys.computerName();
            } catch (...) {
            }
        });
        step([&] {
            const std::string nt = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
            app.facts.osName = modFunctions::RegReadString(app, nt + "ProductName") + " " +
                               modFunctions::RegReadString(app, nt + "CSDVersion");
        });
        step([&] { app.facts.cpuDescription = GetCPUInfo(app); });
        step([&] { app.facts.commandWord = CommandWord(sys.commandLine()); });
        step([&] {
            app.facts.versionText = std::to_string(version::kMajor) + "." + std::to_string(version::kMinor);
        });
        step([&] {
            app.facts.activationTimeText = app.stopwatch->Reading();
            app.stopwatch->Reset();
        });
        step([&] {
            app.facts.programFolder = sys.programFolder();
            app.facts.settingsPath = app.join(app.facts.programFolder, App::productName() + ".ini");
        });
        step([&] { modINI::LoadSettings(app); });
        step([&] { modFunctions::CheckFolder(app); });
        step([&] {
            if (ToNumber(app.setting("General", "SplashScreen")) == 1) app.ui.showSplashModal();
        });
        step([&] { app.ui.showMainWindow(); });
    });
}

}  // namespace modStartup
}  // namespace nimbrel
