#pragma once
// An App over the fake platform in a temporary program folder, with a scripted Ui. A fatal error
// throws detail::ProgramEnded instead of leaving the test process.
#include <memory>
#include <string>

#include "core/app.h"
#include "core/procedure.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "support/fake_platform.h"
#include "support/scripted_ui.h"

namespace nimbrel::test {

struct AppFixture {
    TempDir dir;
    FakePlatform fake{dir.path()};
    ScriptedUi ui;
    modErrorHandler::Reporter reporter;
    App app{fake.get(), ui, reporter, testConfig()};
    MainPresenter controller{app};
    int endCalls = 0;

    AppFixture() {
        app.endProgram = [this] {
            ++endCalls;
            throw detail::ProgramEnded{};
        };
    }

    // Addresses on a closed local port unless a test points them at its server.
    static AppConfig testConfig() {
        return AppConfig{"http://127.0.0.1:9", "http://127.0.0.1:9/", "http://127.0.0.1:9/",
                         "support@brindleworks.example"};
    }

    std::string ini() const { return dir.file("Nimbrel.ini"); }
    std::string logs() const { return dir.file("Logs"); }
    // The settings file path and the start-up facts Main would set, without running Main.
    void primeFacts();
};

}  // namespace nimbrel::test
