#pragma once
// The program-wide state, owned for the life of the process. Every procedure reaches the platform, the
// user and the shared values through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ui.h"
#include "diagnostics/stopwatch.h"
#include "diagnostics/trace_stack.h"
#include "platform/platform.h"
#include "sessionlog/memory_status.h"
#include "sessionlog/session_log.h"

namespace nimbrel {

// Addresses the program talks to; build defaults, the first two overridable from the environment.
struct AppConfig {
    std::string vendorUrl;       // the vendor's web address (footer, Support, ping file)
    std::string checkIpUrl;      // the public check-IP page
    std::string updateUrl;       // the update server
    std::string supportAddress;  // the vendor's support e-mail address
    // Build defaults with NIMBREL_VENDOR_URL and NIMBREL_CHECKIP_URL applied.
    static AppConfig fromEnvironment(platform::SystemInfo& system);
};

// Facts fixed by start-up.
struct StartupFacts {
    std::string computerName;
    std::string osName;
    std::string cpuDescription;
    std::string processorDescription;
    std::string processorSpeed;
    std::string commandWord;
    std::string versionText;  // major.minor
    std::string activationTimeText;
    std::string startupTimeText;
    std::string programFolder;
    std::string settingsPath;
    std::string logsFolder;
};

struct OfficeVersions {
    std::string excel, outlook, access, word;
};

struct DatabaseVersions {
    std::string msSql, pervasive;
};

struct AccpacState {
    std::unique_ptr<platform::AccpacSessionManager> manager;
    std::unique_ptr<platform::AccpacSession> session;
    std::unique_ptr<platform::AccpacCompanyLink> companyLink;
    int32_t signOnResult = 0;
    std::string productSeriesName, databaseSeriesName;  // read at the start of each log body
};

struct RunState {
    bool processingDone = false;
    bool refreshRequested = false;
    bool firstActivationDone = false;
    bool running = false;  // a run is under way (its events may arrive while it pumps)
};

// The latest e-mail the program tried to send.
struct EmailState {
    bool sending = false;  // a send is under way (the window is pumped meanwhile)
    bool tried = false;    // a send was started since the program began
    bool sent = false;     // ... and the message was handed to the mail server
    std::string status;    // the status bar text of its outcome
    std::string detail;    // the mail client's own words on a failure, for the record
};

class App {
public:
    App(platform::Platform& platform, Ui& ui, AppConfig config);
    ~App();

    platform::Platform& platform;
    Ui& ui;
    AppConfig config;

    modStack::TraceStack stack;
    std::optional<CStopWatch> stopwatch;
    std::optional<CMemoryStatus> memory;
    StartupFacts facts;
    OfficeVersions office;
    DatabaseVersions databases;
    AccpacState accpac;
    RunState run;
    std::string logStamp;
    bool logSaved = false;  // both files of the latest run were written
    SessionLog log;
    EmailState email;
    std::string selectedLogPath;  // the saved log chosen in the logs list, for the log viewer

    // Ends the program at once after a fatal error. The default leaves the process with exit status 1;
    // tests replace it with one that throws detail::ProgramEnded.
    std::function<void()> endProgram;
    bool ending = false;  // set when the program is ending: frames stop popping

    // Product facts of the version resource.
    static std::string productName();
    static std::string fileDescription();
    static std::string copyright();
    static std::string fullVersion();  // major.minor.0.revision
    static constexpr const char* kProductCode = "NB";

    // The settings, read from the file at every use.
    std::string setting(std::string_view section, std::string_view key);
    // Joins folder and name with the platform's separator.
    std::string join(const std::string& folder, const std::string& name) const;
    char sep() const { return platform.fs.separator(); }
};

}  // namespace nimbrel
