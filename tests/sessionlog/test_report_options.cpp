// nimbrel-report's command line: an option it does not know stops it before any run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {

struct BadLine {
    const char* name;
    std::vector<std::string> args;  // "FILE" stands for a file in the program folder
    std::string named;              // the word the message names
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ReportOptions : public ::testing::TestWithParam<BadLine> {};

TEST_P(ReportOptions, AnUnknownOptionIsAnErrorWithTheUsageAndNoRun) {
    const BadLine& c = GetParam();
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
        if (a == "FILE") a = dir.file("out.json");
    const auto r = runProcess(exe, args, {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("nimbrel-report: unknown option: " + c.named + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: nimbrel-report"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // No start-up: neither the settings file nor a log was written.
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"nimbrel-report"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportOptions,
    ::testing::Values(BadLine{"LongOption", {"--bogus"}, "--bogus"}, BadLine{"ShortOption", {"-x"}, "-x"},
                      BadLine{"AfterTheCommandWord", {"noprocessing", "--verbose"}, "--verbose"},
                      BadLine{"AfterJson", {"--json", "--bogus"}, "--bogus"},
                      BadLine{"AfterJsonAndItsFile", {"--json", "FILE", "--jsonn"}, "--jsonn"},
                      BadLine{"AllWithoutCompare", {"--all"}, "--all"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
