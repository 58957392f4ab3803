#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/procedure.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;

namespace {
// A traced function of three statements whose middle one fails `failures` times.
struct Subject {
    App& app;
    int before = 0, middleTries = 0, after = 0, failures = 1;

    std::string run() {
        Procedure proc{app, "modTest.Subject"};
        return proc.run<std::string>([&](Step& step) {
            std::string result = "neutral-not";
            step([&] { ++before; });
            step([&] {
                ++middleTries;
                if (middleTries <= failures) throw platform::Failure(13, "Type mismatch");
                result = "done";
            });
            step([&] { ++after; });
            return result;
        });
    }
};
}  // namespace

TEST(ProcedureFrame, RetryRunsOnlyTheFailingStatementAgain) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kRetry, answer::kRetry};
    Subject s{f.app};
    s.failures = 2;
    EXPECT_EQ(s.run(), "done");
    EXPECT_EQ(s.before, 1);
    EXPECT_EQ(s.middleTries, 3);
    EXPECT_EQ(s.after, 1);
    EXPECT_EQ(f.ui.boxes.size(), 2u);  // the question after every failure
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(ProcedureFrame, IgnoreGoesOnWithTheNextStatement) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kIgnore};
    Subject s{f.app};
    EXPECT_EQ(s.run(), "neutral-not");
    EXPECT_EQ(s.middleTries, 1);
    EXPECT_EQ(s.after, 1);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(ProcedureFrame, AbortReturnsTheNeutralValueAndCallerGoesOn) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kAbort};
    Subject s{f.app};
    int callerAfter = 0;
    {
        Procedure outer{f.app, "modTest.Caller"};
        outer.run([&](Step& step) {
            step([&] { EXPECT_EQ(s.run(), ""); });
            step([&] { ++callerAfter; });
        });
    }
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(callerAfter, 1);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(ProcedureFrame, OtherAnswerShowsErrorEncounteredAndEndsTheProgram) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kNone};
    Subject s{f.app};
    EXPECT_THROW(s.run(), detail::ProgramEnded);
    EXPECT_EQ(f.endCalls, 1);
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[1].title, "Error Encountered");
    EXPECT_EQ(f.ui.boxes[1].text, "Type mismatch");
    EXPECT_EQ(f.ui.boxes[1].buttons, Buttons::OK);
    EXPECT_EQ(f.ui.boxes[1].icon, Icon::Critical);
    EXPECT_EQ(s.after, 0);
    // Nothing is popped when the program ends after an error.
    EXPECT_EQ(f.app.stack.entries(), std::vector<std::string>{"modTest.Subject"});
}

TEST(ProcedureFrame, ReportCarriesTheFailingLineNumberAndTheTrace) {
    AppFixture f;
    f.primeFacts();
    int expectedLine = 0;
    {
        Procedure proc{f.app, "modTest.Lines"};
        proc.run([&](Step& step) {
            expectedLine = __LINE__ + 1;
            step([&] { platform::raiseErrno(13, "Cannot write /x"); });
        });
    }
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    const std::string& text = f.ui.boxes[0].text;
    EXPECT_NE(text.find("Module/Function: Nimbrel.modTest.Lines\r\n"), std::string::npos);
    EXPECT_NE(text.find("Line Number: " + std::to_string(expectedLine) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("Error Number: 13\r\n"), std::string::npos);
    EXPECT_NE(text.find("Error Description: Cannot write /x: Permission denied"), std::string::npos);
}

TEST(ProcedureFrame, StandardExceptionsAreReportedToo) {
    AppFixture f;
    f.primeFacts();
    {
        Procedure proc{f.app, "modTest.Std"};
        proc.run([&](Step& step) {
            step([&] { throw std::system_error(ENOENT, std::generic_category(), "open"); });
        });
    }
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Error Number: 2\r\n"), std::string::npos);
}

namespace {
// The daily error logs of the fixture's program folder, one after the other.
std::string errorLogs(AppFixture& f) {
    std::string all;
    if (!std::filesystem::is_directory(f.logs())) return all;
    for (const auto& name : nimbrel::test::listNames(f.logs()))
        if (name.find("ErrorLog") != std::string::npos && name.ends_with(".txt"))
            all += nimbrel::test::readFile(f.logs() + "/" + name);
    return all;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// One statement in a loop that fails with the error numbers given, in order (0: succeeds); every
// question is answered Ignore.
struct LoopCase {
    const char* name;
    std::vector<int> numbers;
    size_t questions;                   // boxes asked
    size_t records;                     // error records written (repeats included)
    std::vector<std::string> repeated;  // the "Repeated:" counts told, in order
};

class RepeatedFailures : public ::testing::TestWithParam<LoopCase> {};
}  // namespace

TEST_P(RepeatedFailures, AreAskedOnceAndToldOnceWithTheirCount) {
    AppFixture f;
    f.primeFacts();
    f.ui.fallback = answer::kIgnore;
    int after = 0;
    {
        Procedure proc{f.app, "modTest.Loop"};
        proc.run([&](Step& step) {
            for (size_t i = 0; i < GetParam().numbers.size(); ++i) {
                step([&] {
                    if (const int n = GetParam().numbers[i])
                        throw platform::Failure(n, "Item " + std::to_string(i) + " is not there");
                });
            }
            step([&] { ++after; });
        });
    }
    EXPECT_EQ(after, 1);
    EXPECT_EQ(f.ui.boxes.size(), GetParam().questions);
    const std::string logs = errorLogs(f);
    EXPECT_EQ(occurrences(logs, "== Error Details =="), GetParam().records) << logs.substr(0, 4000);
    std::vector<std::string> told;
    for (size_t at = logs.find("Repeated:          "); at != std::string::npos;
         at = logs.find("Repeated:          ", at + 1))
        told.push_back(logs.substr(at + 19, logs.find(' ', at + 19) - at - 19));
    EXPECT_EQ(told, GetParam().repeated);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Loops, RepeatedFailures,
    ::testing::Values(LoopCase{"AThousandAlike", std::vector<int>(1000, 9), 1, 2, {"999"}},
                      LoopCase{"OneAloneHasNoRepeatRecord", {9}, 1, 1, {}},
                      LoopCase{"SuccessesBetweenDoNotEndTheRun", {9, 0, 9, 0, 9}, 1, 2, {"2"}},
                      LoopCase{"AnotherNumberEndsTheRun", {9, 9, 9, 5, 5, 9}, 3, 5, {"2", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatedFailures, TheRepeatRecordNamesTheLastDescriptionAndTheAnswer) {
    AppFixture f;
    f.primeFacts();
    {
        Procedure proc{f.app, "modTest.Loop"};
        proc.run([&](Step& step) {
            for (int i = 0; i < 3; ++i)
                step([&] { throw platform::Failure(9, "Item " + std::to_string(i) + " is not there"); });
        });
    }
    const std::string logs = errorLogs(f);
    const auto second = logs.find(std::string(125, '-'));
    ASSERT_NE(second, std::string::npos) << logs;
    const std::string record = logs.substr(second);
    EXPECT_NE(record.find("Module/Function:   Nimbrel.modTest.Loop\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("Error Description: Item 2 is not there\r\n"
                          "Repeated:          2 more times in a row after the record before this one, each "
                          "answered vbIgnore without asking"),
              std::string::npos)
        << record;
    // Nothing was asked for the repeats, so the record carries no answer and no screenshot.
    EXPECT_EQ(record.find("strReponse:"), std::string::npos) << record;
    EXPECT_EQ(f.ui.screenshots.size(), 1u);
}

TEST(RepeatedFailures, RetryIsAskedEveryTime) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kRetry, answer::kRetry, answer::kRetry, answer::kIgnore};
    int tries = 0;
    {
        Procedure proc{f.app, "modTest.Retry"};
        proc.run([&](Step& step) {
            step([&] {
                ++tries;
                throw platform::Failure(9, "Still not there");
            });
        });
    }
    EXPECT_EQ(tries, 4);
    EXPECT_EQ(f.ui.boxes.size(), 4u);
    EXPECT_EQ(occurrences(errorLogs(f), "== Error Details =="), 4u);
}
