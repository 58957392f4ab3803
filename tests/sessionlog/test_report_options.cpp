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
    std::string said;               // the line on standard error that names the word
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ReportOptions : public ::testing::TestWithParam<BadLine> {};

TEST_P(ReportOptions, AnUnknownOptionOrWordIsAnErrorWithTheUsageAndNoRun) {
    const BadLine& c = GetParam();
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
        if (a == "FILE") a = dir.file("out.json");
    const auto r = runProcess(exe, args, {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("nimbrel-report: " + c.said + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: nimbrel-report"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // No start-up: neither the settings file nor a log was written.
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"nimbrel-report"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportOptions,
    ::testing::Values(
        BadLine{"LongOption", {"--bogus"}, "unknown option: --bogus"},
        BadLine{"ShortOption", {"-x"}, "unknown option: -x"},
        BadLine{"AfterTheCommandWord", {"noprocessing", "--verbose"}, "unknown option: --verbose"},
        BadLine{"AfterJson", {"--json", "--bogus"}, "unknown option: --bogus"},
        BadLine{"AfterJsonAndItsFile", {"--json", "FILE", "--jsonn"}, "unknown option: --jsonn"},
        BadLine{"AllWithoutCompare", {"--all"}, "unknown option: --all"},
        // A word that is not the command word, such as --compare typed without its dashes.
        BadLine{"CompareWithoutDashes",
                {"compare", "a.log", "b.log"},
                "unknown word: compare (the only command word is noprocessing)"},
        BadLine{"WordAfterTheCommandWord",
                {"noprocessing", "extra"},
                "unknown word: extra (the only command word is noprocessing)"},
        BadLine{"CommandWordTwice",
                {"noprocessing", "noprocessing"},
                "unknown word: noprocessing (the only command word is noprocessing)"},
        BadLine{"WordAfterJsonAndItsFile",
                {"--json", "FILE", "report"},
                "unknown word: report (the only command word is noprocessing)"},
        BadLine{"CommandWordInCapitals",
                {"NOPROCESSING"},
                "unknown word: NOPROCESSING (the only command word is noprocessing)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
