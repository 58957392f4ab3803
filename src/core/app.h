#pragma once
// The program-wide context, owned for the life of the process: the platform, the user, the settings,
// and the values the program keeps between runs, grouped by who sets them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/memory_status.h"
#include "core/module_catalogue.h"
#include "core/session_log.h"
#include "core/settings.h"
#include "core/stopwatch.h"
#include "core/trace_stack.h"
#include "core/ui.h"
#include "platform/platform.h"

namespace nimbrel {

// Addresses the program talks to; build defaults, the first two overridable from the environment.
struct AppConfig {
    std::string vendorUrl;       // the vendor's web address (footer, Support, ping file)
    std::string checkIpUrl;      // the public check-IP page
    std::string updateUrl;       // the update server
    std::string supportAddress;  // the vendor's support e-mail address
    // PEM file of the certificates trusted for HTTPS instead of the system's (NIMBREL_CA_FILE); empty:
    // the system's. Verification itself is never turned off.
    std::string caFile{};
    // Build defaults with NIMBREL_VENDOR_URL, NIMBREL_CHECKIP_URL and NIMBREL_CA_FILE applied.
    static AppConfig fromEnvironment(platform::SystemInfo& system);
};

class ErrorSink;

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

// What the probes of a run found; the error record shows the Office versions too.
struct ProbeResults {
    OfficeVersions office;
    DatabaseVersions databases;
};

struct AccpacState {
    std::unique_ptr<platform::AccpacSessionManager> manager;
    std::unique_ptr<platform::AccpacSession> session;
    std::unique_ptr<platform::AccpacCompanyLink> companyLink;
    int32_t signOnResult = 0;
    std::string productSeriesName, databaseSeriesName;  // read at the start of each log body
    std::vector<std::string> moduleKeys;                // of the latest module collection
    std::vector<std::string> licences;                  // module codes of the latest licence collection
    ModuleCatalogue catalogue;  // loaded from modules.dat, kept for the life of the program
};

struct PreviousLogSearch;  // compare/changes_since.cpp

// The processing run: its document, where it was saved, and the flags that decide when a run starts.
struct RunState {
    SessionLog log;
    std::string logStamp;                            // the stamp of the latest save
    std::optional<platform::LocalTime> sessionDate;  // the header's Session Date of the latest run
    bool logSaved = false;                           // both files of the latest run were written
    std::string saveFailure;     // why the latest run's log was not saved (empty when it was, or unknown)
    bool catalogueRead = false;  // modules.dat was read in this run (it is read once a run)
    bool processingDone = false;
    bool refreshRequested = false;
    bool firstActivationDone = false;
    bool running = false;  // a run is under way (its events may arrive while it pumps)
    std::shared_ptr<PreviousLogSearch> previousLogSearch;  // the Logs folder read while the run goes on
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
    App(platform::Platform& platform, Ui& ui, ErrorSink& errors, AppConfig config);
    ~App();

    platform::Platform& platform;
    Ui& ui;
    ErrorSink& errors;  // where the procedure frame reports failures
    AppConfig config;

    // Diagnostics kept for the whole process.
    modStack::TraceStack stack;
    std::optional<CStopWatch> stopwatch;
    std::optional<CMemoryStatus> memory;

    StartupFacts facts;             // set once by start-up
    ProbeResults probes;            // set by each run's probes
    AccpacState accpac;             // set by the sign-on, kept between runs
    RunState run;                   // the current run and its document
    std::string latestVersionText;  // of the update feed; empty until a feed has named one
    EmailState email;               // the latest e-mail's outcome
    std::string selectedLogPath;    // the saved log chosen in the logs list, for the log viewer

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

    // A setting, read from the file now.
    std::string setting(Setting s) { return modINI::Read(*this, s); }
    // Joins folder and name with the platform's separator.
    std::string join(const std::string& folder, const std::string& name) const;
    char sep() const { return platform.fs.separator(); }
};

}  // namespace nimbrel
