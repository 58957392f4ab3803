#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "diagnostics/error_reporter.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::readFile;

namespace {
modErrorHandler::ReportFacts sampleFacts() {
    modErrorHandler::ReportFacts f;
    f.trace = "[Stack 00000 of 00000] modStartup.Main";
    f.productName = "Nimbrel";
    f.executable = "nimbrel";
    f.programFolder = "/opt/nimbrel";
    f.processor = "Intel64 Family 6 Model 158 Stepping 10";
    f.osName = "Debian GNU/Linux 12 (bookworm) 6.1.0";
    f.user = "EXAMPLE\\tester";
    f.reportTime = "24/12/2026 09:30:15";
    f.ipAddress = "192.0.2.10";
    f.domainName = "example.test";
    f.totalMemory = "8.00 GB";
    f.availableMemory = "4.00 GB";
    f.memoryLoad = "45";
    f.excelVersion = "Not installed";
    f.outlookVersion = "Not installed";
    f.procedure = "Nimbrel.modStartup.Main";
    f.line = "42";
    f.number = "13";
    f.description = "Type mismatch";
    return f;
}

int failIn(AppFixture& f, const char* procedure, int number = 13, const char* text = "Type mismatch") {
    int answered = -1;
    Procedure proc{f.app, procedure};
    proc.run([&](Step& step) {
        step([&] { throw platform::Failure(number, text); });
        answered = 1;
    });
    return answered;
}

std::string errorLogPath(AppFixture& f) { return f.dir.file("Logs/NB-ErrorLog-TESTPC-20261224.txt"); }
}  // namespace

TEST(ErrorReporter, RecordHasEveryBlockWithNineteenCharacterLabels) {
    const std::string expected =
        "Last Trace:        [Stack 00000 of 00000] modStartup.Main\r\n"
        "== Software Details ==\r\n"
        "Software Name:     Nimbrel\r\n"
        "App Executable:    nimbrel\r\n"
        "App Path:          /opt/nimbrel\r\n"
        "\r\n"
        "== Computer Details ==\r\n"
        "Processor Info:    Intel64 Family 6 Model 158 Stepping 10\r\n"
        "OS Name:           Debian GNU/Linux 12 (bookworm) 6.1.0\r\n"
        "Computer\\User:     EXAMPLE\\tester\r\n"
        "Computer Date:     24/12/2026 09:30:15\r\n"
        "\r\n"
        "== Connection Details ==\r\n"
        "IP Address:        192.0.2.10\r\n"
        "Domain Name:       example.test\r\n"
        "\r\n"
        "== Memory Details ==\r\n"
        "Total Memory:      8.00 GB\r\n"
        "Available Memory:  4.00 GB\r\n"
        "Memory Load:       45%\r\n"
        "\r\n"
        "== Office Details ==\r\n"
        "Excel Version:     Not installed\r\n"
        "Outlook Version:   Not installed\r\n"
        "\r\n"
        "== Error Details ==\r\n"
        "Module/Function:   Nimbrel.modStartup.Main\r\n"
        "Line Number:       42\r\n"
        "Error Number:      13\r\n"
        "Error Description: Type mismatch";
    EXPECT_EQ(modErrorHandler::ErrorRecord(sampleFacts()), expected);

    auto noTrace = sampleFacts();
    noTrace.trace.clear();
    noTrace.extra = "more";
    const std::string record = modErrorHandler::ErrorRecord(noTrace);
    EXPECT_EQ(record.rfind("== Software Details ==\r\n", 0), 0u);
    EXPECT_EQ(record.substr(record.size() - 6), "\r\nmore");
}

TEST(ErrorReporter, SummaryHasShortLabelsAndNoTraceConnectionOrOffice) {
    const std::string expected =
        "== Software Details ==\r\n"
        "Software Name: Nimbrel\r\n"
        "App Executable: nimbrel\r\n"
        "App Path: /opt/nimbrel\r\n"
        "\r\n"
        "== Computer Details ==\r\n"
        "Processor Info:    Intel64 Family 6 Model 158 Stepping 10\r\n"
        "OS Name: Debian GNU/Linux 12 (bookworm) 6.1.0\r\n"
        "Computer\\User: EXAMPLE\\tester\r\n"
        "Computer Date: 24/12/2026 09:30:15\r\n"
        "\r\n"
        "== Memory Details ==\r\n"
        "Total Memory:      8.00 GB\r\n"
        "Available Memory:  4.00 GB\r\n"
        "Memory Load:       45%\r\n"
        "\r\n"
        "== Error Details ==\r\n"
        "Module/Function: Nimbrel.modStartup.Main\r\n"
        "Line Number: 42\r\n"
        "Error Number: 13\r\n"
        "Error Description: Type mismatch";
    EXPECT_EQ(modErrorHandler::Summary(sampleFacts()), expected);
}

TEST(ErrorReporter, AnswerNames) {
    const std::pair<int, const char*> cases[] = {{1, "vbOK"},     {2, ""}, {3, "vbAbort"}, {4, "vbRetry"},
                                                 {5, "vbIgnore"}, {6, ""}, {0, ""}};
    for (auto [code, name] : cases) EXPECT_EQ(modErrorHandler::AnswerName(code), name) << code;
}

TEST(ErrorReporter, AsksTheQuestionThenAppendsRecordWithAnswerToTheDailyLog) {
    AppFixture f;
    f.primeFacts();
    f.ui.answers = {answer::kRetry, answer::kIgnore};
    int calls = 0;
    {
        Procedure proc{f.app, "frmMain.LogFooter"};
        proc.run([&](Step& step) {
            step([&] {
                if (++calls <= 2) throw platform::Failure(70, "Permission denied");
            });
        });
    }
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    const MessageBox& box = f.ui.boxes[0];
    EXPECT_EQ(box.title, "Unexpected Error Encountered");
    EXPECT_EQ(box.buttons, Buttons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, Icon::Critical);
    EXPECT_EQ(box.defaultButton, 2);
    const std::string tail = "\r\n\r\nPlease report any persistent errors to the developer.";
    EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail);

    const std::string log = readFile(errorLogPath(f));
    const std::string sep = "\r\n" + std::string(125, '-') + "\r\n";
    const auto split = log.find(sep);
    ASSERT_NE(split, std::string::npos);
    const std::string first = log.substr(0, split);
    const std::string second = log.substr(split + sep.size());
    EXPECT_EQ(first.rfind("Last Trace:        [Stack 00000 of 00000] frmMain.LogFooter\r\n", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 32), "\r\nstrReponse:          vbRetry\r\n");
    EXPECT_EQ(second.substr(second.size() - 33), "\r\nstrReponse:          vbIgnore\r\n");
    EXPECT_NE(first.find("Module/Function:   Nimbrel.frmMain.LogFooter\r\n"), std::string::npos);

    // The event log has one entry per failure, written before the question, so with no answer line.
    ASSERT_EQ(f.fake.eventLog.entries.size(), 2u);
    EXPECT_EQ(f.fake.eventLog.entries[0].find("strReponse"), std::string::npos);
    // A screenshot beside the error log, named by the report time.
    ASSERT_EQ(f.ui.screenshots.size(), 2u);
    EXPECT_EQ(f.ui.screenshots[0], f.dir.file("Logs/NB-ErrorLog-TESTPC-20261224-093015.bmp"));
    EXPECT_FALSE(f.app.stack.TraceFrozen);
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(ErrorReporter, EmptyTraceRecordStartsWithSoftwareDetails) {
    AppFixture f;
    f.primeFacts();
    platform::Failure failure(5, "Invalid procedure call or argument", 7);
    modErrorHandler::ReportError(f.app, "modTest.Loose", "", Buttons::AbortRetryIgnore, failure);
    EXPECT_EQ(readFile(errorLogPath(f)).rfind("== Software Details ==\r\n", 0), 0u);
}

TEST(ErrorReporter, ReportLeavesTheTraceStackAsItFoundIt) {
    AppFixture f;
    f.primeFacts();
    f.app.stack.PushStack("frmMain.Form_Activate");
    f.app.stack.PushStack("frmMain.Processing");
    const auto before = f.app.stack.entries();
    modErrorHandler::ReportError(f.app, "frmMain.Processing", "", Buttons::AbortRetryIgnore,
                                 platform::Failure(13, "Type mismatch", 1));
    EXPECT_EQ(f.app.stack.entries(), before);
    EXPECT_NE(readFile(errorLogPath(f)).find("frmMain.Processing was called by frmMain.Form_Activate"),
              std::string::npos);
}

TEST(ErrorReporter, UnwritableErrorLogFallsBackToTheMessageLogAfterTheAnswer) {
    AppFixture f;
    f.primeFacts();
    nimbrel::test::TempDir state;
    f.fake.system.stateFolder = state.path();
    f.fake.fs.refusedFolder = f.dir.path();  // the program folder refuses every write
    f.ui.answers = {answer::kIgnore};
    EXPECT_EQ(failIn(f, "modFunctions.CheckFolder"), 1);  // the answer is acted on as usual
    EXPECT_FALSE(nimbrel::test::exists(f.logs()));
    // The program folder refuses the message log too, so it lands in the user's state folder.
    const std::string messageLog = state.file("MessageLog/MessageLog-TESTPC-12242026.txt");
    const std::string text = readFile(messageLog);
    EXPECT_EQ(text.rfind("Message:     \r\n== Software Details ==\r\n", 0), 0u);
    // The fallback block names the failure inside the error log writer, OS before processor ...
    EXPECT_NE(text.find("== Computer Details ==\r\nOS Name:           "), std::string::npos);
    EXPECT_NE(text.find("Module/Function:   Nimbrel.modErrorHandler.WriteErrorLog\r\n"), std::string::npos);
    EXPECT_NE(text.find("Error Number:      13\r\n"), std::string::npos);  // EACCES
    // ... and the report that could not be written follows it, answer included.
    EXPECT_NE(text.find("Module/Function:   Nimbrel.modFunctions.CheckFolder\r\n"), std::string::npos);
    EXPECT_NE(text.find("strReponse:          vbIgnore"), std::string::npos);
    EXPECT_NE(text.find("\r\nDate & Time: 24/12/2026 09:30:15\r\n"), std::string::npos);
    EXPECT_FALSE(f.ui.busyPointer);
}

TEST(ErrorReporter, MessageLogRecordsAreSeparatedByTwentyDashes) {
    AppFixture f;
    f.primeFacts();
    modErrorHandler::WriteMessageLog(f.app, "first");
    modErrorHandler::WriteMessageLog(f.app, "second");
    EXPECT_EQ(readFile(f.dir.file("MessageLog/MessageLog-TESTPC-12242026.txt")),
              "Message:     first\r\nDate & Time: 24/12/2026 09:30:15\r\n" + std::string(20, '-') +
                  "\r\nMessage:     second\r\nDate & Time: 24/12/2026 09:30:15\r\n");
}

TEST(ErrorReporter, FailureBeforeTheAnswerEndsTheProgram) {
    AppFixture f;
    f.primeFacts();
    f.fake.eventLog.fail = true;
    EXPECT_THROW(failIn(f, "modTest.EventLog"), detail::ProgramEnded);
    // No question was asked; the fatal box was shown; the record still reached the message log.
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].title, "Error Encountered");
    EXPECT_NE(
        readFile(f.dir.file("MessageLog/MessageLog-TESTPC-12242026.txt")).find("Nimbrel.modTest.EventLog"),
        std::string::npos);
}

namespace {
// A statement of procedure that fails `times` times, each answered Retry, then once more answered Ignore.
void failRepeatedly(AppFixture& f, const char* procedure, int times) {
    f.ui.answers.assign(static_cast<size_t>(times - 1), answer::kRetry);
    f.ui.answers.push_back(answer::kIgnore);
    Procedure proc{f.app, procedure};
    proc.run([&](Step& step) { step([&] { throw platform::Failure(70, "Permission denied"); }); });
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(ErrorScreenshots, TheFirstFewOfAProcedureAreKeptAndEveryRecordSaysWhenOneWasNot) {
    AppFixture f;
    f.primeFacts();
    failRepeatedly(f, "frmMain.LogFooter", 10);
    EXPECT_EQ(f.ui.boxes.size(), 10u);
    EXPECT_EQ(f.ui.screenshots.size(), static_cast<size_t>(modErrorHandler::kScreenshotsPerProcedure));
    const std::string log = readFile(errorLogPath(f));
    // Every record is kept; those past the first few say their screenshot was not saved.
    EXPECT_EQ(count(log, "== Error Details =="), 10u);
    EXPECT_EQ(
        count(log, "\r\nScreenshot:        not saved: the first 3 of this procedure today were kept\r\n"),
        7u);
    // Another procedure still gets its own.
    failRepeatedly(f, "modCustom.GetLicenses", 1);
    EXPECT_EQ(f.ui.screenshots.size(), 4u);
}

TEST(ErrorScreenshots, AFolderHoldingTheDaysBudgetGetsNoMore) {
    AppFixture f;
    f.primeFacts();
    std::filesystem::create_directories(f.logs());
    for (int i = 0; i < modErrorHandler::kScreenshotsPerDay; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "NB-ErrorLog-TESTPC-20261224-0800%02d.bmp", i);
        nimbrel::test::writeFile(f.logs() + "/" + name, "BM");
    }
    // Yesterday's do not count.
    nimbrel::test::writeFile(f.logs() + "/NB-ErrorLog-TESTPC-20261223-080000.bmp", "BM");
    failRepeatedly(f, "frmMain.LogFooter", 1);
    EXPECT_TRUE(f.ui.screenshots.empty());
    const std::string log = readFile(errorLogPath(f));
    const std::string tail = "\r\nScreenshot:        not saved: the folder holds today's 20 already\r\n";
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_NE(log.find("strReponse:          vbIgnore\r\nScreenshot:"), std::string::npos);
}

// The day's error log is a name of the program's own, in a folder every user may write to: a link
// planted there is refused, and the record goes to the message log instead of through the link.
TEST(ErrorReporter, ALinkUnderTheErrorLogsNameIsNotFollowedAndNoRecordIsLost) {
    for (const bool dangling : {false, true}) {
        AppFixture f;
        f.primeFacts();
        nimbrel::test::TempDir elsewhere;
        const std::string target = elsewhere.file("passwd");
        if (!dangling) nimbrel::test::writeFile(target, "root:x:0:0\n");
        std::filesystem::create_directories(f.logs());
        std::filesystem::create_symlink(target, errorLogPath(f));
        f.ui.answers = {answer::kIgnore};
        EXPECT_EQ(failIn(f, "modFunctions.CheckFolder"), 1);
        if (dangling)
            EXPECT_FALSE(std::filesystem::exists(target));
        else
            EXPECT_EQ(readFile(target), "root:x:0:0\n");
        EXPECT_TRUE(std::filesystem::is_symlink(errorLogPath(f)));
        const std::string text = readFile(f.dir.file("MessageLog/MessageLog-TESTPC-12242026.txt"));
        EXPECT_NE(text.find("it is a link"), std::string::npos) << text;
        EXPECT_NE(text.find("Module/Function:   Nimbrel.modFunctions.CheckFolder\r\n"), std::string::npos);
    }
}
