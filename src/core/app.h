#pragma once
// The program-wide context, owned for the life of the process: the platform, the user, the settings,
// and the values the program keeps between runs, grouped by who sets them. Each group has a header of its
// own; the platform and the Ui are only referred to here: a file that calls them includes
// "platform/platform.h" or "core/ui.h" itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/accpac_state.h"
#include "core/email_state.h"
#include "core/memory_status.h"
#include "core/probe_results.h"
#include "core/product.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "core/startup_facts.h"
#include "core/stopwatch.h"
#include "core/trace_stack.h"

namespace platform {
struct Platform;
}

namespace nimbrel {

struct AppConfig;
class ErrorSink;
class Ui;

// The product's facts stay reachable as App::productName() and so on where an App is at hand; a file that
// needs only them includes "core/product.h".
class App : public Product {
public:
    App(platform::Platform& platform, Ui& ui, ErrorSink& errors, AppConfig config);
    ~App();

    platform::Platform& platform;
    Ui& ui;
    ErrorSink& errors;  // where the procedure frame reports failures
    // The addresses: held apart, so that only what talks to them depends on core/app_config.h.
    std::unique_ptr<AppConfig> ownConfig;
    AppConfig& config;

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

    // A setting, read from the file now.
    std::string setting(Setting s) { return modINI::Read(*this, s); }
    // Joins folder and name with the platform's separator.
    std::string join(const std::string& folder, const std::string& name) const;
    char sep() const;
};

}  // namespace nimbrel
