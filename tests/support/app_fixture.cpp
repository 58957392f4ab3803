#include "support/app_fixture.h"

#include "core/app_config.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "startup/startup.h"

namespace nimbrel::test {

AppFixture::AppFixture() : app(fake.get(), ui, reporter, testConfig()) {
    app.endProgram = [this] {
        ++endCalls;
        throw detail::ProgramEnded{};
    };
}

TestApp::TestApp(platform::Platform& platform, Ui& ui, ErrorSink& errors)
    : App(platform, ui, errors, AppFixture::testConfig()) {}

AppConfig AppFixture::testConfig() {
    return AppConfig{"http://127.0.0.1:9", "http://127.0.0.1:9/", "http://127.0.0.1:9/",
                     "support@brindleworks.example"};
}

void AppFixture::primeFacts() {
    app.facts.programFolder = dir.path();
    app.facts.settingsPath = ini();
    app.facts.logsFolder = logs();
    app.facts.computerName = fake.system.computer;
    app.facts.versionText = "2026.1";
}

}  // namespace nimbrel::test
