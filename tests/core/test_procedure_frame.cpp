#include <gtest/gtest.h>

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
