#include "support/saved_runs.h"

#include <filesystem>

#include "startup/startup.h"
#include "support/fake_clock.h"

namespace nimbrel::test {

SavedRuns::SavedRuns() {
    fake.clock.step = 0;
    auto& v = fake.accpac.values;
    v.signOn = 1;
    v.programs = dir.file("programs");
    v.applications = {{"GL", "00"}, {"AR", "00"}};
    v.organisations = {{"SAMSYS", "Sample System", ""}, {"SAMLTD", "Sample Company Ltd.", "SAMSYS"}};
    std::filesystem::create_directory(v.programs);
    writeFile(dir.file("modules.dat"),
              "GL,General Ledger\r\nAR,Accounts Receivable\r\nAP,Accounts Payable\r\nPM,Project Costing\r\n");
}

std::string SavedRuns::run() {
    if (runs++ == 0) {
        modStartup::Main(app);
        controller.Form_Activate();
    } else {
        // The stamp of the saved pair is to the second: each run a minute on.
        auto& t = fake.clock.time;
        if (++t.minute == 60) t.minute = 0, ++t.hour;
        controller.mnuRefresh_Click();
    }
    return app.join(app.facts.logsFolder, "NB-" + app.run.logStamp + ".log");
}

}  // namespace nimbrel::test
