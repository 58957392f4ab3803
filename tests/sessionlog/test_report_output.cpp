// nimbrel-report when standard output cannot take the report.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {
// Runs the program with standard output on /dev/full, as on a full disk.
ProcessResult runIntoFullDisk(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" >/dev/full", exe};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProcess("/bin/sh", shellArgs, {{"NIMBREL_VENDOR_URL", refusedUrl()}});
}
}  // namespace

TEST(ReportOutput, FullDiskUnderStandardOutputFailsLoudlyAndKeepsTheSavedPair) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const auto r = runIntoFullDisk(exe, {});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("nimbrel-report: the report could not be written to standard output: No space left "
                         "on device"),
              std::string::npos)
        << r.err;
    int logs = 0, rtfs = 0;
    for (const auto& n : listNames(dir.file("Logs"))) {
        if (n.rfind("NB-", 0) != 0 || n.find("ErrorLog") != std::string::npos) continue;
        logs += n.ends_with(".log");
        rtfs += n.ends_with(".rtf");
    }
    EXPECT_EQ(logs, 1);
    EXPECT_EQ(rtfs, 1);
}

TEST(ReportOutput, HelpAndVersionIntoAFullDiskFailToo) {
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    for (const char* arg : {"--help", "--version"}) {
        const auto r = runIntoFullDisk(exe, {arg});
        EXPECT_EQ(r.exitCode, 2) << arg;
        EXPECT_NE(r.err.find("could not be written to standard output"), std::string::npos) << arg << r.err;
    }
}
