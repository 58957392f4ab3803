#include "support/app_fixture.h"

#include "core/registry_readers.h"
#include "core/settings.h"
#include "startup/startup.h"

namespace nimbrel::test {

void AppFixture::primeFacts() {
    app.facts.programFolder = dir.path();
    app.facts.settingsPath = ini();
    app.facts.logsFolder = logs();
    app.facts.computerName = fake.system.computer;
    app.facts.versionText = "2026.1";
}

}  // namespace nimbrel::test
