#include "startup/startup.h"

#include <vector>

#include "core/app.h"
#include "core/log_files.h"
#include "core/procedure.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "version.h"

namespace nimbrel {

namespace modFunctions {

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
        step([&] { RemoveStaleTemporaryFiles(app); });
    });
}

}  // namespace modFunctions

namespace modStartup {

std::string CommandWord(const std::string& commandLine) {
    if (commandLine.empty()) return {};
    size_t parts = 1;
    for (char c : commandLine)
        if (c == ' ') ++parts;
    return parts == 1 ? commandLine : std::string();
}

ProcessorFacts GetCPUInfo(App& app) {
    Trace trace{app, "modErrorHandler.GetCPUInfo"};
    ProcessorFacts facts;
    for (const auto& p : app.platform.processors.instances()) {
        // The family number gets a label of its own, so it does not run onto the processor name.
        if (!facts.info.empty()) facts.info += "; ";
        facts.info += p.name + " Family " + p.family + ", " + p.manufacturer;
        facts.description += p.description;
        facts.speed = p.currentClockSpeed + " Mhz";
    }
    return facts;
}

void Main(App& app) {
    // The processor facts and the adapters come from slow queries on some systems: they may start now
    // and overlap the start's other work. The answers, and their failures, still arrive where asked.
    app.platform.processors.prefetch();
    app.platform.system.prefetchIpAdapters();
    Procedure proc{app, "modStartup.Main"};
    proc.run([&](Step& step) {
        auto& sys = app.platform.system;
        step([&] {
            app.memory.emplace(app.platform.memory, app.platform.locale);
            app.stopwatch.emplace(app.platform.clock);
        });
        step([&] { app.stopwatch->Reset(); });
        step([&] { quietly([&] { app.facts.computerName = sys.computerName(); }); });
        step([&] {
            const std::string nt = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
            app.facts.osName = modFunctions::RegReadString(app, nt + "ProductName") + " " +
                               modFunctions::RegReadString(app, nt + "CSDVersion");
        });
        step([&] {
            ProcessorFacts cpu = GetCPUInfo(app);
            app.facts.cpuDescription = std::move(cpu.info);
            app.facts.processorDescription += cpu.description;
            if (!cpu.speed.empty()) app.facts.processorSpeed = std::move(cpu.speed);
        });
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
            if (ToNumber(app.setting(Setting::SplashScreen)) == 1) app.ui.showSplashModal();
        });
        step([&] { app.ui.showMainWindow(); });
    });
}

}  // namespace modStartup
}  // namespace nimbrel
