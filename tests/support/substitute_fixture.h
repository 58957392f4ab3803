#pragma once
// An App whose ACCPAC is the real Linux substitute, reading its profile from the temporary program
// folder; everything else is the fake platform. It counts each look at the substitute's profile.
#include <string>

#include "core/app.h"
#include "core/procedure.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "support/app_fixture.h"
#include "support/fake_platform.h"
#include "support/scripted_ui.h"

namespace nimbrel::test {

class ProfileCountingFileSystem : public platform::LinuxFileSystem {
public:
    int profileTouches = 0;
    std::optional<uint32_t> attributes(const std::string& path) override;
    std::string readFile(const std::string& path) override;
};

struct SubstituteFixture {
    TempDir dir;
    FakePlatform fake{dir.path()};
    ProfileCountingFileSystem accpacFs;
    platform::LinuxAccpac accpac{accpacFs, fake.system};
    platform::Platform platform{fake.profile, fake.registry,    fake.fs,     fake.system, fake.processors,
                                fake.memory,  fake.get().clock, fake.locale, fake.http,   fake.eventLog,
                                fake.office,  accpac,           fake.mail};
    ScriptedUi ui;
    modErrorHandler::Reporter reporter;
    TestApp app;
    MainPresenter controller{app};

    SubstituteFixture();
    // Copies the sample workstation of tests/fixtures/accpac into the program folder.
    void copySample();
    // The plain log from `from` up to (not including) `to`; "<missing>" when either is not there.
    std::string between(const std::string& from, const std::string& to) const;
    // The error records written to the error log so far.
    std::string errorLogs() const;
};

}  // namespace nimbrel::test
