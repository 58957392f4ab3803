#include <gtest/gtest.h>

#include <filesystem>

#include "core/registry_readers.h"
#include "core/settings.h"
#include "startup/startup.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::readFile;
using nimbrel::test::writeFile;

namespace {
const char* kProductName = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProductName";
const char* kCsd = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\CSDVersion";
const char* kDesk =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harrow "
    "Desk\\InstallLocation";
}  // namespace

TEST(Startup, FirstStartWritesTheSevenDefaultsInTwoSectionsAndTheLogsFolder) {
    AppFixture f;
    modStartup::Main(f.app);
    EXPECT_EQ(readFile(f.ini()),
              "[Options]\r\nLogTimers=1\r\nDisableACCPAC=0\r\n\r\n[General]\r\nSplashScreen=1\r\n"
              "DisableEmail=0\r\nEmailTo=Brindle Works <support@brindleworks.example>\r\nAutoSend=0\r\n"
              "AutoClose=0\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(f.logs()));
    EXPECT_EQ(f.app.facts.logsFolder, f.logs());
    EXPECT_EQ(f.app.facts.settingsPath, f.ini());
    EXPECT_EQ(f.ui.splashShown, 1);
    EXPECT_EQ(f.ui.mainShown, 1);
    EXPECT_TRUE(f.ui.boxes.empty());
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(Startup, ValuesAlreadyPresentStayAsTheyAre) {
    AppFixture f;
    const std::string hand =
        "; edited by hand\r\n[general]\r\nsplashscreen = 0\r\nEmailTo=\r\n[Options]\r\nLogTimers=0\r\n";
    writeFile(f.ini(), hand);
    modStartup::Main(f.app);
    const std::string ini = readFile(f.ini());
    EXPECT_EQ(ini.rfind("; edited by hand\r\n[general]\r\nsplashscreen = 0\r\n", 0), 0u);
    EXPECT_EQ(f.app.setting(Setting::SplashScreen), "0");
    EXPECT_EQ(f.app.setting(Setting::LogTimers), "0");
    // An empty value counts as missing and gets its default.
    EXPECT_EQ(f.app.setting(Setting::EmailTo), "Brindle Works <support@brindleworks.example>");
    EXPECT_EQ(f.ui.splashShown, 0);
    modStartup::Main(f.app);  // a second start changes nothing
    EXPECT_EQ(readFile(f.ini()), ini);
}

TEST(Startup, LongValueReadsBackAsItsFirst254Characters) {
    AppFixture f;
    f.primeFacts();
    const std::string longValue(300, 'x');
    writeFile(f.ini(), "[General]\r\nEmailTo=" + longValue + "\r\n");
    EXPECT_EQ(modINI::INIRead(f.app, "General", "EmailTo", f.ini()), longValue.substr(0, 254));
}

TEST(Startup, SplashScreenThatIsNotANumberReachesTheErrorReporter) {
    AppFixture f;
    writeFile(f.ini(), "[General]\r\nSplashScreen=yes\r\n");
    f.ui.answers = {answer::kIgnore};
    modStartup::Main(f.app);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Module/Function: Nimbrel.modStartup.Main\r\n"), std::string::npos);
    EXPECT_NE(f.ui.boxes[0].text.find("Error Number: 13\r\n"), std::string::npos);
    EXPECT_NE(f.ui.boxes[0].text.find("Error Description: Type mismatch"), std::string::npos);
    EXPECT_EQ(f.ui.splashShown, 0);
    EXPECT_EQ(f.ui.mainShown, 1);  // ignore goes on with the next statement
}

TEST(Startup, AbortInMainNeverShowsTheMainWindow) {
    AppFixture f;
    writeFile(f.ini(), "[General]\r\nSplashScreen=yes\r\n");
    f.ui.answers = {answer::kAbort};
    modStartup::Main(f.app);
    EXPECT_EQ(f.ui.mainShown, 0);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(Startup, OsNameKeepsTheSpaceBeforeAMissingServicePack) {
    AppFixture f;
    f.fake.registry.values[kProductName] = std::string("Debian GNU/Linux 12 (bookworm)");
    modStartup::Main(f.app);
    EXPECT_EQ(f.app.facts.osName, "Debian GNU/Linux 12 (bookworm) ");
    f.fake.registry.values[kCsd] = std::string("6.1.0-18-amd64");
    modStartup::Main(f.app);
    EXPECT_EQ(f.app.facts.osName, "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
}

TEST(Startup, ProcessorFactsOfEveryInstance) {
    AppFixture f;
    f.fake.processors.list = {
        {"AMD EPYC 7B13", "25", "AuthenticAMD", "AMD64 Family 25 Model 1 Stepping 1", "2450"},
        {"AMD EPYC 7B13", "25", "AuthenticAMD", "AMD64 Family 25 Model 1 Stepping 1", "2449"}};
    modStartup::Main(f.app);
    EXPECT_EQ(f.app.facts.cpuDescription,
              "AMD EPYC 7B13 Family 25, AuthenticAMD; AMD EPYC 7B13 Family 25, AuthenticAMD");
    EXPECT_EQ(f.app.facts.processorDescription,
              "AMD64 Family 25 Model 1 Stepping 1AMD64 Family 25 Model 1 Stepping 1");
    EXPECT_EQ(f.app.facts.processorSpeed, "2449 Mhz");
}

TEST(Startup, ProcessorFailureIsReportedUnderMain) {
    AppFixture f;
    f.fake.processors.fail = true;
    modStartup::Main(f.app);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Module/Function: Nimbrel.modStartup.Main"), std::string::npos);
    EXPECT_EQ(f.app.facts.cpuDescription, "");
    EXPECT_TRUE(f.app.stack.entries().empty());  // the probe's own entry is popped as the failure leaves it
}

TEST(Startup, CommandWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"noprocessing", "noprocessing"},
        {"", ""},
        {"noprocessing other", ""},
        {"noprocessing ", ""},
        {" noprocessing", ""},
        {"NoProcessing", "NoProcessing"},
    };
    for (auto [line, word] : cases) EXPECT_EQ(modStartup::CommandWord(line), word) << '"' << line << '"';
}

TEST(Startup, LogsFolderUnderTheSiblingProductWhenInstalled) {
    AppFixture f;
    nimbrel::test::TempDir desk;
    f.fake.registry.values[kDesk] = desk.path();
    modStartup::Main(f.app);
    EXPECT_EQ(f.app.facts.logsFolder, desk.file("Logs"));
    EXPECT_TRUE(std::filesystem::is_directory(desk.file("Logs")));
    EXPECT_FALSE(std::filesystem::exists(f.logs()));
}

TEST(Startup, LogsFolderWhoseParentIsMissingIsReportedFromCheckFolder) {
    AppFixture f;
    f.fake.registry.values[kDesk] = f.dir.file("no/such/desk");
    modStartup::Main(f.app);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Module/Function: Nimbrel.modFunctions.CheckFolder"),
              std::string::npos);
    EXPECT_EQ(f.ui.mainShown, 1);
}

TEST(Startup, ReadOnlyProgramFolderIsNamedAndTheRunUsesTheDefaults) {
    AppFixture f;
    nimbrel::test::TempDir state;
    f.fake.system.stateFolder = state.path();
    f.fake.fs.refusedFolder = f.dir.path();
    modStartup::Main(f.app);
    EXPECT_FALSE(nimbrel::test::exists(f.ini()));
    EXPECT_EQ(f.ui.mainShown, 1);
    // The settings file is named with the reason, once, and the run goes on with the defaults.
    ASSERT_FALSE(f.ui.boxes.empty());
    EXPECT_EQ(f.ui.boxes[0].text, "The settings file " + f.ini() +
                                      " could not be written (Permission denied). This run uses the default "
                                      "settings.");
    EXPECT_EQ(f.app.setting(Setting::LogTimers), "1");
    EXPECT_EQ(f.app.setting(Setting::EmailTo), modINI::DefaultValue(f.app, Setting::EmailTo));
    // The Logs folder cannot be made: that record goes to the message log since the error log cannot be
    // written. Start-up itself meets no error.
    const std::string text = readFile(state.file("MessageLog/MessageLog-TESTPC-12242026.txt"));
    EXPECT_NE(text.find("Module/Function:   Nimbrel.modFunctions.CheckFolder"), std::string::npos);
    EXPECT_EQ(text.find("Module/Function:   Nimbrel.modStartup.Main"), std::string::npos);
}

TEST(Startup, RegistryReadersGiveTextAndNeverFail) {
    AppFixture f;
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    f.fake.registry.values[key + "\\RegisteredOwner"] = std::string("Jane Doe");
    f.fake.registry.values[key + "\\Flag"] = int64_t{1};
    EXPECT_EQ(modFunctions::RegReadString(f.app, key + "\\Flag"), "1");
    EXPECT_EQ(modFunctions::RegReadString(f.app, key + "\\Missing"), "");
    EXPECT_EQ(std::get<std::string>(modFunctions::RegReadValue(f.app, key, "RegisteredOwner")), "Jane Doe");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(modFunctions::RegReadValue(f.app, key, "Missing")));
    f.fake.registry.keys.insert("HKLM:Software\\Crystal Decisions\\9.0");
    EXPECT_TRUE(modFunctions::RegKeyExists(f.app, platform::RootKey::LocalMachine,
                                           "Software\\Crystal Decisions\\9.0"));
    EXPECT_FALSE(modFunctions::RegKeyExists(f.app, platform::RootKey::CurrentUser,
                                            "Software\\Crystal Decisions\\9.0"));
}
