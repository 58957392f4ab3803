#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/app_config.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "sessionlog/connection.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"
#include "support/http_server.h"
#include "support/rtf_reader.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::HttpServer;
using nimbrel::test::readFile;
using nimbrel::test::refusedUrl;
using nimbrel::test::writeFile;

namespace {
const std::string kRule(80, '=');
const std::string kThin(80, '-');

std::vector<HttpServer::Route> normalRoutes() {
    return nimbrel::test::vendorRoutes(
        "<html><head><title>Current IP Check</title></head><body>Current IP Address: "
        "203.0.113.7</body></html>");
}

// A program folder with a started program (Main has run) whose addresses point at `server`.
struct Started : AppFixture {
    explicit Started(const HttpServer* server = nullptr, const std::string& settings = "") {
        fake.clock.step = 0;  // the clock stands still: every timer reads 00:00:00
        fake.system.adapters = {{"eth0", {"192.0.2.10"}}};
        if (server) {
            app.config.vendorUrl = server->baseUrl();
            app.config.checkIpUrl = server->baseUrl() + "/";
        }
        if (!settings.empty()) writeFile(ini(), settings);
        modStartup::Main(app);
    }
    const std::string& text() const { return app.run.log.plainText(); }
    std::vector<std::string> savedLogs() const {
        std::vector<std::string> names;
        for (auto& n : nimbrel::test::listNames(logs()))
            if (n.rfind("NB-", 0) == 0 && n.find("ErrorLog") == std::string::npos) names.push_back(n);
        return names;
    }
};

std::string expectedLog(const Started& r, const std::string& website) {
    const std::string d = r.dir.path();
    return kRule + "\r\n" + "Nimbrel Session Log\t\t: Version: " + App::fullVersion() + "\r\n" + kRule +
           "\r\n" + "Session Date\t\t\t: 24/12/2026 09:30:15\r\n" + kThin + "\r\n" +
           "Activation Time\t\t\t: 00:00:00 (hh:mm:ss)\r\n" + kThin + "\r\n" +
           "Startup Time\t\t\t: 00:00:00 (hh:mm:ss)\r\n" + kThin + "\r\n" +
           "== Software Details ==\r\n"
           "Product Name\t\t: Nimbrel\r\n"
           "Product Description\t\t: " +
           App::fileDescription() +
           "\r\n"
           "Executable\t\t\t: nimbrel\r\n"
           "Program Folder\t\t: " +
           d +
           "\r\n"
           "Logs Folder\t\t\t: " +
           d +
           "/Logs\r\n"
           "Settings File\t\t\t: " +
           d +
           "/Nimbrel.ini\r\n"
           "Acronym\t\t\t: NB\r\n"
           "\r\n== Software Settings ==\r\n"
           "[Options]\r\n"
           "LogTimers\t\t\t: Yes\r\n"
           "DisableACCPAC\t\t: No\r\n"
           "[General]\r\n"
           "SplashScreen\t\t\t: Yes\r\n"
           "DisableEmail\t\t\t: No\r\n"
           "EmailTo\t\t\t: Brindle Works <support@brindleworks.example>\r\n"
           "AutoSend\t\t\t: No\r\n"
           "AutoClose\t\t\t: No\r\n"
           "\r\n== Computer Details ==\r\n"
           "Computer Name\t\t: TESTPC\r\n"
           "OS Name\t\t\t:  \r\n"
           "System Type\t\t\t: 64-bit Operating System\r\n"
           "Processor Info\t\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz Family 6, GenuineIntel\r\n"
           "Processor Description\t\t: Intel64 Family 6 Model 158 Stepping 10\r\n"
           "Processor Speed\t\t: 3192 Mhz\r\n"
           "Owner\t\t\t: \r\n"
           "Company\t\t\t: \r\n"
           "\r\n== Memory Details ==\r\n"
           "Physical Memory\r\n"
           "Total Memory\t\t: 8.00 GB\r\n"
           "Available Memory\t\t: 4.00 GB\r\n"
           "Memory Load\t\t: 45%\r\n"
           "Virtual Memory\r\n"
           "Total Memory\t\t: 128 TB\r\n"
           "Available Memory\t\t: 128 TB\r\n"
           "Pagefile Memory\r\n"
           "Total Memory\t\t: 12.0 GB\r\n"
           "Available Memory\t\t: 6.00 GB\r\n"
           "\r\n== Connection Details ==\r\n"
           "IP Address\t\t\t: 192.0.2.10\r\n"
           "External IP Address\t\t: 203.0.113.7\r\n"
           "Domain Name\t\t\t: example.test\r\n"
           "Domain\\User\t\t\t: EXAMPLE\\tester\r\n"
           "\r\n*** ACCPAC is not installed or there was no active company ***\r\n"
           "\r\n== Database Details ==\r\n"
           "MS-SQL Version\t\t: Not installed\r\n"
           "Pervasive Version\t\t: Not installed\r\n"
           "\r\n== Crystal Details ==\r\n"
           "Crystal Runtime\t\t: Not Installed\r\n"
           "Crystal Reports\t\t: Not Installed\r\n"
           "\r\n== MS Office Details ==\r\n"
           "Excel Version\t\t\t: Not installed\r\n"
           "Outlook Version\t\t: Not installed\r\n"
           "Access Version\t\t: Not installed\r\n"
           "Word Version\t\t\t: Not installed\r\n" +
           kThin + "\r\n" + "Processing Time\t\t: 00:00:00 (hh:mm:ss)\r\n" + kRule + "\r\n" +
           "This Session Log was created by Nimbrel from Brindle Works\r\n" + "Website: " + website + "\r\n" +
           kRule;
}
}  // namespace

TEST(ProcessingRun, WritesEveryRowAndSavesBothFiles) {
    HttpServer server(normalRoutes());
    Started r(&server);
    r.controller.Form_Activate();
    EXPECT_EQ(r.text(), expectedLog(r, server.baseUrl()));
    EXPECT_TRUE(r.ui.boxes.empty());

    ASSERT_EQ(r.app.run.logStamp, "20261224-093015");
    EXPECT_EQ(r.savedLogs(), (std::vector<std::string>{"NB-20261224-093015.log", "NB-20261224-093015.rtf"}));
    EXPECT_EQ(readFile(r.dir.file("Logs/NB-20261224-093015.log")), r.text());
    EXPECT_TRUE(r.app.run.logSaved);

    // The rich copy holds the same text, bold banners and red from the warning on.
    const auto doc = nimbrel::test::readRtfFile(r.dir.file("Logs/NB-20261224-093015.rtf"));
    EXPECT_EQ(doc.text(), r.text());
    bool sawWarning = false;
    for (const auto& run : doc.runs) {
        if (run.text.find("== ") == 0 || run.text.find("\r\n== ") != std::string::npos) {
            EXPECT_TRUE(run.bold) << run.text;
        }
        if (run.text.find("*** ACCPAC is not installed") != std::string::npos) sawWarning = true;
        if (sawWarning) {
            EXPECT_EQ(run.colour, kRed) << run.text;
        } else if (run.text != "\r\n") {
            EXPECT_EQ(run.colour, 0u) << run.text;  // the warning's own line end is red
        }
        EXPECT_EQ(run.fontHalfPoints, 20);
        if (run.text.rfind("Product Name", 0) == 0) {
            EXPECT_EQ(run.indentTwips, 200);
        }
        if (run.text.rfind("Total Memory", 0) == 0) {
            EXPECT_EQ(run.indentTwips, 400);
        }
    }
    EXPECT_TRUE(sawWarning);
    // The ping carried its range header.
    bool ranged = false;
    for (const auto& request : server.requests())
        if (request.target == "/changelogs/ping.txt" && request.header("Ranges") == "bytes:0-") ranged = true;
    EXPECT_TRUE(ranged);
}

TEST(ProcessingRun, OwnerAndCompanyFromTheRegistry) {
    Started r;
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
    r.fake.registry.values[key + "RegisteredOwner"] = std::string("Jane Doe");
    r.fake.registry.values[key + "RegisteredOrganization"] = std::string("Acme Ltd");
    r.fake.system.sixtyFourBit = false;
    r.controller.Form_Activate();
    EXPECT_NE(r.text().find("System Type\t\t\t: 32-bit Operating System\r\n"), std::string::npos);
    EXPECT_NE(r.text().find("Owner\t\t\t: Jane Doe\r\nCompany\t\t\t: Acme Ltd\r\n"), std::string::npos);
}

TEST(ProcessingRun, StatusTextsAndProgressInOrder) {
    HttpServer server(normalRoutes());
    Started r(&server);
    r.controller.Form_Activate();
    const std::vector<std::string> expected = {"Writing the Log Header ...",
                                               "Logging into ACCPAC ...",
                                               "Getting Computer Details ...",
                                               "Getting Excel Version ...",
                                               "Getting Outlook Version ...",
                                               "Getting Access Version ...",
                                               "Getting Word Version ...",
                                               "Getting Database Versions ...",
                                               "Writing the Log Footer ...",
                                               "Getting Software Details ...",
                                               "Getting Software Settings ...",
                                               "Getting Computer Details ...",
                                               "Getting Memory Details ...",
                                               "Getting Memory Details ...",
                                               "Getting Connection Details ...",
                                               "Getting Database Details ...",
                                               "Getting Crystal Details ...",
                                               "Getting MS Office Details ...",
                                               "Ready"};
    EXPECT_EQ(r.ui.statuses, expected);
    EXPECT_EQ(r.ui.progress, (std::vector<int>{20, 20, 50, 60, 65, 70, 75, 90, 100}));
    EXPECT_TRUE(r.ui.outputVisible);
    EXPECT_FALSE(r.ui.progressVisible);
    EXPECT_FALSE(r.ui.busyVisible);
    EXPECT_TRUE(r.ui.focused);
}

TEST(ProcessingRun, HeaderWithoutTimersAndNoProcessingTimeRow) {
    HttpServer server(normalRoutes());
    Started r(&server, "[Options]\r\nLogTimers=0\r\n");
    r.controller.Form_Activate();
    const std::string header = kRule + "\r\nNimbrel Session Log\t\t: Version: " + App::fullVersion() +
                               "\r\n" + kRule + "\r\nSession Date\t\t\t: 24/12/2026 09:30:15\r\n" + kThin +
                               "\r\n== Software Details ==\r\n";
    EXPECT_EQ(r.text().rfind(header, 0), 0u);
    EXPECT_EQ(r.text().find("Processing Time"), std::string::npos);
    EXPECT_NE(r.text().find("Word Version\t\t\t: Not installed\r\n" + kRule + "\r\n"), std::string::npos);
    EXPECT_NE(r.text().find("LogTimers\t\t\t: No\r\n"), std::string::npos);
}

TEST(ProcessingRun, SettingsRowsAreYesOnlyForOne) {
    HttpServer server(normalRoutes());
    Started r(&server,
              "[Options]\r\nDisableACCPAC=1\r\n[General]\r\nSplashScreen=0\r\nDisableEmail=1\r\n"
              "EmailTo=  Help Desk <help@example.test>  \r\nAutoSend=yes\r\nAutoClose=true\r\n");
    r.controller.Form_Activate();
    const std::string& t = r.text();
    EXPECT_NE(
        t.find(
            "DisableACCPAC\t\t: Yes\r\n[General]\r\nSplashScreen\t\t\t: No\r\nDisableEmail\t\t\t: Yes\r\n"
            "EmailTo\t\t\t: Help Desk <help@example.test>\r\nAutoSend\t\t\t: No\r\nAutoClose\t\t\t: No\r\n"),
        std::string::npos);
    // ACCPAC disabled: one red line between Connection and Database, no login step.
    EXPECT_NE(t.find("EXAMPLE\\tester\r\n\r\n*** ACCPAC checking disabled ***\r\n\r\n== Database Details =="),
              std::string::npos);
    EXPECT_EQ(std::count(r.ui.statuses.begin(), r.ui.statuses.end(), "Logging into ACCPAC ..."), 0);
    EXPECT_EQ(r.ui.progress, (std::vector<int>{20, 50, 60, 65, 70, 75, 90, 100}));
    EXPECT_EQ(r.ui.titleText, "Nimbrel - " + App::fullVersion());
    EXPECT_EQ(r.ui.mainClosed, 0);  // "true" is not "1"
}

TEST(ProcessingRun, NoNetworkConnection) {
    HttpServer::Route ping;
    ping.path = "/changelogs/ping.txt";
    ping.body = "OK";
    ping.contentLength = false;
    HttpServer noLength({ping});
    for (const std::string& vendor : {noLength.baseUrl(), refusedUrl()}) {
        Started r;
        r.app.config.vendorUrl = vendor;
        r.controller.Form_Activate();
        EXPECT_NE(r.text().find("IP Address\t\t\t: No network connection\r\n"
                                "External IP Address\t\t: No network connection\r\n"),
                  std::string::npos)
            << vendor;
        EXPECT_TRUE(r.ui.boxes.empty());
    }
}

TEST(ProcessingRun, CheckIpPages) {
    const std::pair<const char*, const char*> cases[] = {
        {"<html><body>Current IP Address: 203.0.113.7</body></html>", "203.0.113.7"},
        {"<body>Address: 203.0.113.7, 10.0.0.1</body>", "203.0.113.7"},
        {"Address: 203.0.113.7", "Error"},
        {"<html>no address here</html>", "Error"},
        {"", "Error"},
    };
    for (auto [page, value] : cases) EXPECT_EQ(ParseCheckIp(page), value) << page;
}

TEST(ProcessingRun, CheckIpFailureGoesToTheReporterUnderLogFooter) {
    HttpServer::Route ping;
    ping.path = "/changelogs/ping.txt";
    ping.body = "OK";
    HttpServer server({ping});
    Started r(&server);
    r.app.config.checkIpUrl = "http://127.0.0.1:9/";
    r.controller.Form_Activate();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_NE(r.ui.boxes[0].text.find("Module/Function: Nimbrel.frmMain.LogFooter"), std::string::npos);
    // Ignore goes on: the row is written with what the lookup had, and the log is saved.
    EXPECT_NE(r.text().find("External IP Address\t\t: \r\n"), std::string::npos);
    EXPECT_TRUE(r.app.run.logSaved);
}

// A second run in the same second keeps the first one's pair and saves its own beside it.
TEST(ProcessingRun, TwoRunsInTheSameSecondKeepAPairEach) {
    Started r;
    r.controller.Form_Activate();
    const std::string first = r.text();
    r.controller.mnuRefresh_Click();
    EXPECT_EQ(r.savedLogs().size(), 4u);
    EXPECT_EQ(r.app.run.logStamp, "20261224-093015_002");
    EXPECT_EQ(readFile(r.dir.file("Logs/NB-20261224-093015.log")), first);
    EXPECT_EQ(readFile(r.dir.file("Logs/NB-20261224-093015_002.log")), r.text());
    EXPECT_TRUE(nimbrel::test::exists(r.dir.file("Logs/NB-20261224-093015_002.rtf")));
    EXPECT_EQ(r.text().find("Nimbrel Session Log"), r.text().rfind("Nimbrel Session Log"));  // cleared first
}

TEST(ProcessingRun, RefreshStartsTheNewReportInTheNormalColour) {
    Started r;
    r.controller.Form_Activate();
    ASSERT_EQ(r.app.run.log.format().colour, kRed);  // the first run ended in the warning's red
    r.controller.mnuRefresh_Click();
    // The refresh's own pair: the first run's is kept under the plain stamp of the same second.
    const auto doc = nimbrel::test::readRtfFile(r.dir.file("Logs/NB-20261224-093015_002.rtf"));
    ASSERT_FALSE(doc.runs.empty());
    EXPECT_EQ(doc.runs.front().colour, 0u);
    for (const auto& run : r.app.run.log.runs()) {
        if (run.text.find("*** ACCPAC") != std::string::npos) break;
        EXPECT_EQ(run.format.colour, 0u) << run.text;
    }
    const std::string rtf = readFile(r.dir.file("Logs/NB-20261224-093015_002.rtf"));
    EXPECT_LT(rtf.find("\\cf1"), rtf.find("*** ACCPAC"));
    EXPECT_GT(rtf.find("\\cf1"), rtf.find("== Connection Details =="));
}

TEST(ProcessingRun, MissingLogsFolderIsCreatedAtSaveTime) {
    Started r;
    std::filesystem::remove_all(r.logs());
    r.controller.Form_Activate();
    EXPECT_EQ(r.savedLogs().size(), 2u);
}

TEST(ProcessingRun, UnwritableLogsFolderIsReportedAndNothingIsHalfWritten) {
    Started r;
    std::filesystem::remove_all(r.logs());
    writeFile(r.logs(), "a file where the folder should be");
    r.controller.Form_Activate();
    ASSERT_GE(r.ui.boxes.size(), 1u);
    EXPECT_NE(r.ui.boxes[0].text.find("Module/Function: Nimbrel.frmMain.LogFooter"), std::string::npos);
    EXPECT_FALSE(r.app.run.logSaved);
    EXPECT_EQ(r.app.run.logStamp, "20261224-093015");  // names the attempted files
    for (const auto& n : nimbrel::test::listNames(r.dir.path()))
        EXPECT_EQ(n.find("NB-"), std::string::npos) << n;
    // The status says so, with the first failure: the .log that could not be written.
    EXPECT_EQ(r.ui.lastStatus(),
              "Log NOT saved! Cannot write " + r.logs() + "/NB-20261224-093015.log: Not a directory");
}

TEST(ProcessingRun, AbortInTheBodySkipsTheRestAndTheSaving) {
    Started r;
    r.app.config.checkIpUrl = "http://127.0.0.1:9/";
    HttpServer::Route ping;
    ping.path = "/changelogs/ping.txt";
    ping.body = "OK";
    HttpServer server({ping});
    r.app.config.vendorUrl = server.baseUrl();
    r.ui.answers = {answer::kAbort};
    r.controller.Form_Activate();
    EXPECT_EQ(r.text().find("== Database Details =="), std::string::npos);
    EXPECT_TRUE(r.savedLogs().empty());
    // The run goes on with its next step, and its end says that nothing was saved.
    EXPECT_EQ(r.ui.lastStatus(), "Log NOT saved! The run ended before the log was saved.");
    EXPECT_TRUE(r.app.run.processingDone);
}

TEST(ProcessingRun, TitleGainsOneVersionSuffixAndLaterActivationsWriteNothing) {
    Started r;
    r.controller.Form_Activate();
    const std::string title = "Nimbrel - " + App::fullVersion();
    EXPECT_EQ(r.ui.titleText, title);
    const std::string text = r.text();
    r.controller.Form_Activate();  // e.g. after the Options window closes
    EXPECT_EQ(r.ui.titleText, title);
    EXPECT_EQ(r.text(), text);
    EXPECT_EQ(r.ui.trayTip, title);
    r.controller.mnuRefresh_Click();
    EXPECT_EQ(r.ui.titleText, title);
}

TEST(ProcessingRun, NoProcessingWaitsForRefresh) {
    Started r;
    r.app.facts.commandWord = "noprocessing";
    r.controller.Form_Activate();
    EXPECT_TRUE(r.app.run.log.empty());
    EXPECT_NE(r.app.facts.startupTimeText, "");
    r.controller.mnuRefresh_Click();
    EXPECT_FALSE(r.app.run.log.empty());
    r.controller.Form_Activate();
    EXPECT_EQ(r.savedLogs().size(), 2u);
}

TEST(ProcessingRun, EventsDuringARunStartNoNestedRun) {
    Started r;
    int nested = 0;
    r.ui.onPump = [&] {
        ++nested;
        r.controller.mnuRefresh_Click();
        r.controller.Form_Activate();
    };
    r.controller.Form_Activate();
    r.ui.onPump = nullptr;
    EXPECT_GT(nested, 0);
    const std::string& t = r.text();
    EXPECT_EQ(t.find("Nimbrel Session Log"), t.rfind("Nimbrel Session Log"));
    EXPECT_EQ(t.substr(t.size() - 80), kRule);
    EXPECT_TRUE(r.app.stack.entries().empty());
}

TEST(ProcessingRun, AutoCloseEndsAfterTheRunAndAfterAFinishedRun) {
    Started r(nullptr, "[General]\r\nAutoClose=1\r\n");
    r.controller.Form_Activate();
    EXPECT_EQ(r.ui.mainClosed, 1);
    EXPECT_EQ(r.savedLogs().size(), 2u);

    Started later;
    later.controller.Form_Activate();
    EXPECT_EQ(later.ui.mainClosed, 0);
    later.app.platform.profile.write("General", "AutoClose", "1", later.ini());
    later.controller.Form_Activate();  // the Options window closed after saving AutoClose=1
    EXPECT_EQ(later.ui.mainClosed, 1);
}

TEST(ProcessingRun, MissingKeysCountAsNeitherOnNorOff) {
    Started r;
    writeFile(r.ini(), "");
    r.ui.titleText = "ACME - Nimbrel - old";
    r.controller.Form_Activate();
    // DisableACCPAC empty: both the title reset and the ACCPAC steps happen.
    EXPECT_EQ(r.ui.titleText, "Nimbrel - " + App::fullVersion());
    EXPECT_EQ(std::count(r.ui.statuses.begin(), r.ui.statuses.end(), "Logging into ACCPAC ..."), 1);
    EXPECT_NE(r.text().find("*** ACCPAC is not installed or there was no active company ***"),
              std::string::npos);
    EXPECT_NE(r.text().find("LogTimers\t\t\t: No\r\n"), std::string::npos);
}
