// nimbrel-report started as a user may start it on a program folder: several copies at once on a new
// folder (a double-click twice, a login script on a shared folder), or beside a settings file that is
// no plain file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

TEST(ConcurrentStarts, FirstStartsAtOnceReportNoFalseErrorsAndLoseNoSetting) {
    constexpr int kRounds = 4, kCopies = 8;
    const std::vector<std::string> keys = {"LogTimers=1",    "DisableACCPAC=0", "SplashScreen=1",
                                           "DisableEmail=0", "EmailTo=",        "AutoSend=0",
                                           "AutoClose=0"};
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        const std::string exe = installProgram("nimbrel-report", dir.path());
        std::vector<ProcessResult> results(kCopies);
        std::vector<std::thread> runs;
        for (int i = 0; i < kCopies; ++i)
            runs.emplace_back([&, i] {
                results[i] = runProcess(exe, {}, {{"NIMBREL_VENDOR_URL", refusedUrl()}});
            });
        for (auto& t : runs) t.join();
        for (int i = 0; i < kCopies; ++i) {
            EXPECT_EQ(results[i].exitCode, 0) << "round " << round << " copy " << i;
            EXPECT_EQ(results[i].err, "") << "round " << round << " copy " << i;
        }
        const std::string ini = readFile(dir.file("Nimbrel.ini"));
        for (const auto& key : keys) EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;
    }
}

TEST(SpecialSettingsFile, FifoNamedLikeTheSettingsFileDoesNotHoldTheProgram) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    ASSERT_EQ(mkfifo(dir.file("Nimbrel.ini").c_str(), 0644), 0);
    // timeout ends a program that blocks (status 124), so a fault shows as a failure, not a stuck test.
    const auto r = runProcess("/usr/bin/timeout", {"20", exe}, {{"NIMBREL_VENDOR_URL", refusedUrl()}});
    EXPECT_NE(r.exitCode, 124) << "blocked on the FIFO";
    EXPECT_NE(r.out.find("== Software Details =="), std::string::npos) << r.err;
}
