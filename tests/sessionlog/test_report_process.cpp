// nimbrel-report as a user runs it: a program folder of its own, the vendor's addresses on a local server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {
std::vector<HttpServer::Route> routes() {
    return vendorRoutes("<body>Current IP Address: 198.51.100.4</body>");
}

std::vector<std::string> logsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& n : listNames(folder))
        if (n.rfind("NB-", 0) == 0 && n.find("ErrorLog") == std::string::npos) names.push_back(n);
    return names;
}
}  // namespace

TEST(ReportProcess, PrintsTheLogAndSavesTheSamePair) {
    HttpServer server(routes());
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    auto r = runProcess(
        exe, {}, {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(exists(dir.file("Nimbrel.ini")));
    auto saved = logsIn(dir.file("Logs"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(readFile(dir.file("Logs/" + saved[0])), r.printedLog());
    EXPECT_NE(r.out.find("External IP Address\t\t: 198.51.100.4\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("Executable\t\t\t: nimbrel-report\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("Website: " + server.baseUrl() + "\r\n"), std::string::npos);
    // The saved log ends on its rule; what is printed ends the line too.
    EXPECT_EQ(r.out.substr(r.out.size() - 82), std::string(80, '=') + "\r\n");
    EXPECT_EQ(readFile(dir.file("Logs/" + saved[0])).back(), '=');
}

TEST(ReportProcess, UnsavableLogExitsNonZeroWithNothingHalfWritten) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    writeFile(dir.file("Logs"), "a file where the Logs folder should be");
    auto r = runProcess(exe, {}, {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("frmMain.LogFooter"), std::string::npos) << r.err;
    for (const auto& n : listNames(dir.path())) EXPECT_EQ(n.rfind("NB-", 0), std::string::npos) << n;
    // The error records went to the message log, since the error log's folder cannot be made either.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("MessageLog")));
}

TEST(ReportProcess, ReadOnlyProgramFolderDoesNotCrash) {
    TempDir dir, home;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    chmod(dir.path().c_str(), 0555);
    chmod(home.path().c_str(), 0777);
    // As root permissions do not bind, so the program runs as nobody there.
    auto r = runProcess(
        exe, {},
        {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}, {"HOME", home.path()}, {"XDG_STATE_HOME", ""}},
        geteuid() == 0 ? 65534 : -1);
    EXPECT_EQ(r.exitCode, 1) << r.err;  // no Logs folder, no log
    EXPECT_FALSE(exists(dir.file("Nimbrel.ini")));
    EXPECT_NE(r.out.find("== Software Details =="), std::string::npos);
    const std::string messages = home.file(".local/state/Nimbrel/MessageLog");
    ASSERT_TRUE(std::filesystem::is_directory(messages));
    const auto files = listNames(messages);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = readFile(messages + "/" + files[0]);
    EXPECT_NE(text.find("Module/Function:   Nimbrel.modFunctions.CheckFolder"), std::string::npos);
}

TEST(ReportProcess, HelpAndVersion) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    auto help = runProcess(exe, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: nimbrel-report"), std::string::npos);
    auto version = runProcess(exe, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("nimbrel-report 20", 0), 0u);
    EXPECT_FALSE(exists(dir.file("Nimbrel.ini")));
}

namespace {
// "YYYYMMDD-HHmmss" of now + offset seconds, in local time as the program stamps its logs.
std::string stampIn(int offset) {
    const time_t t = ::time(nullptr) + offset;
    struct tm local;
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
}  // namespace

// As root, on a Logs folder every user may write to: links planted under every name a run could give
// its pair change nothing outside the folder, and the run's own log is a file of its own.
TEST(ReportProcess, LinksPlantedUnderTheLogsNamesAreNeverFollowed) {
    TempDir dir, elsewhere;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    std::filesystem::create_directory(dir.file("Logs"));
    ::chmod(dir.file("Logs").c_str(), 01777);
    writeFile(elsewhere.file("passwd"), "root:x:0:0\n");
    // The seconds the run may take its stamp in: a link to a file for the log, a dangling one for the rtf.
    for (int s = 0; s < 20; ++s) {
        const std::string base = dir.file("Logs/NB-" + stampIn(s));
        std::filesystem::create_symlink(elsewhere.file("passwd"), base + ".log");
        std::filesystem::create_symlink(elsewhere.file("made-by-the-run"), base + ".rtf");
    }
    // And the day's error log (today's and tomorrow's, for a run across midnight), dangling: the run
    // below meets a failure (the check-IP page does not answer) and reports it.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string computer = std::string(host).substr(0, std::string(host).find('.'));
    for (int day : {0, 1}) {
        const std::string date = stampIn(day * 24 * 3600).substr(0, 8);
        std::filesystem::create_symlink(elsewhere.file("error-record"),
                                        dir.file("Logs/NB-ErrorLog-" + computer + "-" + date + ".txt"));
    }
    HttpServer server(routes());
    auto r = runProcess(
        exe, {}, {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", "http://127.0.0.1:9/"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(elsewhere.file("passwd")), "root:x:0:0\n");
    EXPECT_EQ(listNames(elsewhere.path()), std::vector<std::string>{"passwd"});
    // The error record is not lost: refused under the link, it went to the message log.
    const auto messages = listNames(dir.file("MessageLog"));
    ASSERT_EQ(messages.size(), 1u);
    const std::string record = readFile(dir.file("MessageLog/" + messages[0]));
    EXPECT_NE(record.find("it is a link"), std::string::npos) << record;
    EXPECT_NE(record.find("Module/Function:   Nimbrel.frmMain.LogFooter"), std::string::npos) << record;
    size_t ownLogs = 0;
    for (const auto& n : listNames(dir.file("Logs"))) {
        const std::string path = dir.file("Logs/" + n);
        if (std::filesystem::is_symlink(path)) continue;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << n;
        if (n.ends_with(".log") && n.find("ErrorLog") == std::string::npos) {
            ++ownLogs;
            EXPECT_EQ(readFile(path), r.printedLog()) << n;
        }
    }
    EXPECT_EQ(ownLogs, 1u);
}

// Many runs at once in one folder, each second they may save in already holding a log: every run
// keeps its own pair under a name of its own, and the logs that were there stay as they were.
TEST(ReportProcess, RunsInTheSameSecondEachKeepTheirOwnPair) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const std::map<std::string, std::string> env{{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}};
    ASSERT_EQ(runProcess(exe, {}, env).exitCode, 0);  // the settings file made once, before the crowd
    for (const auto& n : listNames(dir.file("Logs"))) std::filesystem::remove(dir.file("Logs/" + n));
    for (int s = 0; s < 30; ++s)
        writeFile(dir.file("Logs/NB-" + stampIn(s) + ".log"), "earlier " + stampIn(s));
    constexpr int kRuns = 10;
    std::vector<std::future<ProcessResult>> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return runProcess(exe, {}, env); }));
    std::vector<std::string> printed;
    for (auto& run : runs) {
        ProcessResult r = run.get();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        printed.push_back(r.printedLog());
    }
    std::vector<std::string> saved;
    for (const auto& n : logsIn(dir.file("Logs"))) {
        const std::string text = readFile(dir.file("Logs/" + n));
        if (n.ends_with(".log") && text.starts_with("earlier ")) {
            EXPECT_EQ(text, "earlier " + n.substr(3, 15)) << n;
            continue;
        }
        if (!n.ends_with(".log")) continue;
        // Each of the runs' logs has its .rtf beside it, under the same stamp.
        EXPECT_TRUE(exists(dir.file("Logs/" + n.substr(0, n.size() - 4) + ".rtf"))) << n;
        saved.push_back(text);
    }
    std::sort(saved.begin(), saved.end());
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(saved.size(), static_cast<size_t>(kRuns));
    EXPECT_EQ(saved, printed);  // every run's log is there, none replaced by another's
}

// What a run ended by force left in the Logs folder is gone after the next start; a fresh one stays.
TEST(ReportProcess, TheStartRemovesTheTemporaryFilesOfRunsEndedByForce) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    std::filesystem::create_directory(dir.file("Logs"));
    const std::string stale = dir.file("Logs/.NB-20261224-093015.log.4242.0.1f3a.tmp");
    const std::string fresh = dir.file("Logs/.NB-20261224-093016.log.4243.0.1f3b.tmp");
    writeFile(stale, std::string(1 << 20, 'x'));
    writeFile(fresh, "being written");
    struct timespec times[2] = {{::time(nullptr) - 2 * 24 * 3600, 0}, {::time(nullptr) - 2 * 24 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
    auto r = runProcess(exe, {}, {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(fresh));
}

// Runs ended by SIGTERM at every moment of their work, the save included, leave no temporary file
// anywhere in the program folder (SIGKILL may: the next start removes those by their age).
TEST(ReportProcess, RunsEndedBySigtermLeaveNoTemporaryFile) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const std::string ini = "[General]\r\nAutoSend=0\r\n";
    writeFile(dir.file("Nimbrel.ini"), ini);
    std::filesystem::create_directory(dir.file("Logs"));
    for (int trial = 0; trial < 25; ++trial) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::setenv("NIMBREL_VENDOR_URL", "http://127.0.0.1:9", 1);
            ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        // From at once to after the run: the moments spread over a run's few milliseconds.
        ::usleep(static_cast<useconds_t>(trial * 1000));
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".part")) << e.path();
    }
}
