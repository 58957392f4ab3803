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

// An App on the test addresses (AppFixture::testConfig()), for a test that assembles its own platform.
struct TestApp : App {
    TestApp(platform::Platform& platform, Ui& ui, ErrorSink& errors);
};

struct AppFixture {
    TempDir dir;
    FakePlatform fake{dir.path()};
    ScriptedUi ui;
    modErrorHandler::Reporter reporter;
    App app;
    MainPresenter controller{app};
    int endCalls = 0;

    AppFixture();

    // Addresses on a closed local port unless a test points them at its server.
    static AppConfig testConfig();

    std::string ini() const { return dir.file("Nimbrel.ini"); }
    std::string logs() const { return dir.file("Logs"); }
    // The settings file path and the start-up facts Main would set, without running Main.
    void primeFacts();
};

}  // namespace nimbrel::test
