#include "sessionlog/sections.h"

#include "core/app.h"
#include "core/app_config.h"
#include "core/log_files.h"
#include "core/previous_log_cache.h"
#include "core/procedure.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "core/text.h"
#include "diagnostics/file_helpers.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "sessionlog/processing.h"

namespace nimbrel {

namespace {
std::string yesNo(const std::string& v) { return v == "1" ? "Yes" : "No"; }

const char* kNtKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

void WriteSoftwareDetails(Section section, const StartupFacts& facts, const std::string& executable) {
    auto& [log, ui, step] = section;
    step([&] { log.setBold(false); });
    step([&] { ui.setStatus("Getting Software Details ..."); });
    step([&] {
        log.setBold(true);
        log.append("== Software Details ==\r\n");
        log.setBold(false);
        log.setIndent(200);
    });
    step([&] {
        log.append(Row("Product Name", 2, App::productName()) +
                   Row("Product Description", 2, App::fileDescription()) + Row("Executable", 3, executable) +
                   Row("Program Folder", 2, facts.programFolder) + Row("Logs Folder", 3, facts.logsFolder) +
                   Row("Settings File", 3, facts.settingsPath) + Row("Acronym", 3, App::kProductCode));
        log.setIndent(0);
    });
}

void WriteSoftwareSettings(App& app, Step& step) {
    auto& log = app.run.log;
    step([&] { app.ui.setStatus("Getting Software Settings ..."); });
    step([&] { Banner(app.run.log, "Software Settings"); });
    // One statement per section of the file: its header, then each of its settings as the table gives it.
    for (const char* section : {"Options", "General"}) {
        step([&] {
            std::string rows = std::string("[") + section + "]\r\n";
            for (const SettingInfo& s : SettingsTable()) {
                if (std::string_view(s.section) != section) continue;
                const std::string value = app.setting(s.id);
                rows += Row(s.key, s.tabs, s.flag ? yesNo(value) : value);
            }
            log.append(rows);
        });
    }
    step([&] { log.setIndent(0); });
    step([&] { app.ui.setStatus("Getting Computer Details ..."); });
}

void WriteComputerDetails(App& app, Step& step) {
    auto& log = app.run.log;
    step([&] { Banner(app.run.log, "Computer Details"); });
    step([&] {
        const bool wide = app.platform.system.is64BitOs();
        const std::string computer = app.platform.system.computerName();
        const std::string owner = modFunctions::RegReadString(app, std::string(kNtKey) + "\\RegisteredOwner");
        const std::string company =
            modFunctions::RegReadString(app, std::string(kNtKey) + "\\RegisteredOrganization");
        log.append(Row("Computer Name", 2, computer) + Row("OS Name", 3, app.facts.osName) +
                   Row("System Type", 3, wide ? "64-bit Operating System" : "32-bit Operating System") +
                   Row("Processor Info", 2, app.facts.cpuDescription) +
                   Row("Processor Description", 2, app.facts.processorDescription) +
                   Row("Processor Speed", 2, app.facts.processorSpeed) + Row("Owner", 3, owner) +
                   Row("Company", 3, company));
        app.run.personal.insert(app.run.personal.end(), {{PersonalKind::Computer, computer},
                                                         {PersonalKind::Owner, owner},
                                                         {PersonalKind::Organisation, company}});
    });
    step([&] { log.setIndent(0); });
    step([&] { app.ui.setStatus("Getting Memory Details ..."); });
}

void WriteMemoryDetails(Section section, const CMemoryStatus* memory) {
    auto& [log, ui, step] = section;
    auto bytes = [&](std::optional<uint64_t> v) {
        return memory ? memory->FormatBytes(v.value_or(0)) : CMemoryStatus::FormatBytes(0, ".", ",");
    };
    auto total = [&](MemoryType k) { return memory ? memory->Total(k) : std::optional<uint64_t>(0); };
    auto avail = [&](MemoryType k) { return memory ? memory->Available(k) : std::optional<uint64_t>(0); };
    step([&] { ui.setStatus("Getting Memory Details ..."); });
    step([&] { Banner(log, "Memory Details"); });
    step([&] {
        log.append("Physical Memory\r\n");
        log.setIndent(400);
        log.append(Row("Total Memory", 2, bytes(total(MemoryType::Physical))) +
                   Row("Available Memory", 2, bytes(avail(MemoryType::Physical))) +
                   Row("Memory Load", 2, std::to_string(memory ? memory->Load() : 0) + "%"));
        log.setIndent(200);
    });
    step([&] {
        log.append("Virtual Memory\r\n");
        log.setIndent(400);
        log.append(Row("Total Memory", 2, bytes(total(MemoryType::Virtual))) +
                   Row("Available Memory", 2, bytes(avail(MemoryType::Virtual))));
        log.setIndent(200);
    });
    step([&] {
        log.append("Pagefile Memory\r\n");
        log.setIndent(400);
        log.append(Row("Total Memory", 2, bytes(total(MemoryType::PageFile))) +
                   Row("Available Memory", 2, bytes(avail(MemoryType::PageFile))));
        log.setIndent(0);
    });
    step([&] { ui.pumpEvents(); });
}

void WriteDatabaseDetails(Section section, const DatabaseVersions& databases) {
    auto& [log, ui, step] = section;
    auto orNot = [](const std::string& v) { return v.empty() ? std::string("Not installed") : v; };
    step([&] { ui.setStatus("Getting Database Details ..."); });
    step([&] { Banner(log, "Database Details"); });
    step([&] {
        log.append(Row("MS-SQL Version", 2, orNot(databases.msSql)) +
                   Row("Pervasive Version", 2, orNot(databases.pervasive)));
        log.setIndent(0);
    });
}

std::string CrystalRuntimeVersion(App& app) {
    std::string v;
    quietly([&] {
        const std::string path = app.platform.system.is64BitOs() ? "C:\\windows\\syswow64\\crpe32.dll"
                                                                 : "C:\\windows\\system32\\crpe32.dll";
        v = app.platform.office.fileVersion(path);
    });
    return v.empty() ? "Not Installed" : v;
}

std::string CrystalReportsLabel(App& app) {
    static const std::pair<const char*, const char*> kKeys[] = {
        {"Software\\Wow6432Node\\SAP BusinessObjects\\Suite XI 4.0", "2011 (64-bit)"},
        {"Software\\SAP BusinessObjects\\Suite XI 4.0\\", "2011 (32-bit)"},
        {"Software\\Wow6432Node\\Business Objects\\Suite 12.0", "2008 (64-bit)"},
        {"Software\\Business Objects\\Suite 12.0", "2008 (32-bit)"},
        {"Software\\Wow6432Node\\Business Objects\\Suite 11.5", "XI Release 2 (64-bit)"},
        {"SOFTWARE\\Business Objects\\Suite 11.5", "XI Release 2 (32-bit)"},
        {"Software\\Wow6432Node\\Business Objects\\Suite 11.0", "XI (64-bit)"},
        {"Software\\Business Objects\\Suite 11.0", "XI (32-bit)"},
        {"Software\\Crystal Decisions\\10.0", "10"},
        {"Software\\Crystal Decisions\\9.0", "9"},
    };
    for (const auto& [key, label] : kKeys)
        if (modFunctions::RegKeyExists(app, platform::RootKey::LocalMachine, key)) return label;
    return "Not Installed";
}

void WriteCrystalDetails(App& app, Step& step) {
    step([&] { app.ui.setStatus("Getting Crystal Details ..."); });
    step([&] { Banner(app.run.log, "Crystal Details"); });
    step([&] {
        const std::string runtime = CrystalRuntimeVersion(app);
        const std::string reports = CrystalReportsLabel(app);
        app.run.log.append(Row("Crystal Runtime", 2, runtime) + Row("Crystal Reports", 2, reports));
        app.run.log.setIndent(0);
    });
}

void WriteOfficeDetails(Section section, const OfficeVersions& o) {
    auto& [log, ui, step] = section;
    step([&] { ui.setStatus("Getting MS Office Details ..."); });
    step([&] { Banner(log, "MS Office Details"); });
    step([&] {
        log.append(Row("Excel Version", 3, o.excel) + Row("Outlook Version", 2, o.outlook) +
                   Row("Access Version", 2, o.access) + Row("Word Version", 3, o.word));
        log.setIndent(0);
    });
}

std::string ShortOfficeVersion(const std::string& v) {
    const auto dot = v.find('.');
    if (dot == std::string::npos) return v;
    return v.substr(0, std::min(v.size(), dot + 2));
}

OfficeVersions ProbeOfficeVersions(App& app) {
    struct Probe {
        const char* status;
        const char* progId;
        std::string OfficeVersions::*field;
        int progress;
    };
    static const Probe kProbes[] = {
        {"Getting Excel Version ...", "Excel.Application", &OfficeVersions::excel, 60},
        {"Getting Outlook Version ...", "Outlook.Application", &OfficeVersions::outlook, 65},
        {"Getting Access Version ...", "Access.Application", &OfficeVersions::access, 70},
        {"Getting Word Version ...", "Word.Application", &OfficeVersions::word, 75},
    };
    OfficeVersions found;
    for (const auto& p : kProbes) {
        app.ui.setStatus(p.status);
        std::optional<std::string> version;
        quietly([&] { version = app.platform.office.applicationVersion(p.progId); });
        found.*p.field = version ? ShortOfficeVersion(*version) : "Not installed";
        app.ui.setProgress(p.progress);
    }
    return found;
}

DatabaseVersions ProbeDatabaseVersions(App& app) {
    DatabaseVersions found;
    found.msSql = modFunctions::RegReadString(
        app,
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\CurrentVersion\\CurrentVersion");
    found.pervasive = modFunctions::RegReadString(
        app,
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Pervasive Software\\Products\\Pervasive.SQL NT Server\\InstallInfo\\"
        "VersionLevel");
    return found;
}

void WriteFooter(App& app, Step& step) {
    auto& log = app.run.log;
    step([&] { log.setIndent(0); });
    step([&] {
        if (app.setting(Setting::LogTimers) != "1") return;
        log.setBold(false);
        const std::string time = app.stopwatch ? app.stopwatch->Reading() : CStopWatch::FormatHMS(0, false);
        log.append(kThinRule + "\r\n" + Row("Processing Time", 2, time + " (hh:mm:ss)"));
    });
    step([&] { log.setBold(true); });
    step([&] {
        log.append(kFullRule + "\r\nThis Session Log was created by " + App::productName() +
                   " from Brindle Works\r\nWebsite: " + VisibleControls(app.config.vendorUrl) + "\r\n" +
                   kFullRule);
    });
}

void SaveLog(App& app, Step& step) {
    const std::string& folder = app.facts.logsFolder;
    std::string base;
    // Why the log is not saved, for the status bar: the first failure of a save statement, the cause
    // the later ones follow from (a saved log clears it).
    auto note = [&](const std::string& description) {
        if (app.run.saveFailure.empty() || app.run.saveFailure == kRunEndedBeforeSave)
            app.run.saveFailure = description;
    };
    auto why = [&](auto&& statement) {
        return [&, statement] {
            try {
                statement();
            } catch (const platform::Failure& f) {
                note(f.description());
                throw;
            } catch (const std::exception& e) {
                note(e.what());
                throw;
            }
        };
    };
    step(why([&] {
        if (!modErrorHandler::DirectoryExists(app, folder)) modErrorHandler::CreateFolder(app, folder);
    }));
    std::string second;
    step([&] {
        const platform::LocalTime now = app.platform.clock.now();
        second = Yyyymmdd(now) + "-" + Hhnnss(now);
        app.run.logStamp = second;
    });
    bool logWritten = false, rtfWritten = false;
    {
        // Other copies of the program save apart from this pair, so that the folder's stamp after it
        // tells whether the pair was the one change.
        const LogsFolderSave held(app);
        std::optional<platform::Failure> rtfFailure;
        step(why([&] {
            // A name of this second no other run holds (log_files.h): the pair is created, never replaced.
            SavedPair pair = SaveRunPair(app, second, app.run.log.plainText(), app.run.log.rtf());
            app.run.logStamp = pair.stamp;
            base = SavedLogBasePath(app, pair.stamp);
            logWritten = pair.log;
            rtfWritten = pair.rtf;
            rtfFailure = std::move(pair.rtfFailure);
        }));
        step(why([&] {
            if (!logWritten || rtfWritten) return;  // no pair to finish, or a finished one
            if (rtfFailure) {
                const platform::Failure failure = *rtfFailure;
                rtfFailure.reset();  // said once; a Retry writes it again
                throw failure;
            }
            // The stamp is the run's own by its .log: its .rtf name is the run's to write.
            app.platform.fs.writeOwnFile(base + ".rtf", app.run.log.rtf());
            rtfWritten = true;
        }));
    }
    app.run.logSaved = logWritten && rtfWritten;
    if (app.run.logSaved) app.run.saveFailure.clear();
    step([&] { app.ui.moveOutputCaretToStart(); });
}

}  // namespace nimbrel
