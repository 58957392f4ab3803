// The report as JSON: valid against the shipped schema, every row of the .log with the same value, and
// the machine-readable forms where the text loses them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "compare/log_reader.h"
#include "sessionlog/report_json.h"
#include "support/json_schema.h"
#include "support/process.h"
#include "support/saved_runs.h"

using namespace nimbrel;
using namespace nimbrel::test;
using Json = nlohmann::json;

namespace {

// Every row of the log text, in file order, against the document's rows in theirs.
void expectSameRows(const SavedLog& log, const Json& doc) {
    ASSERT_EQ(doc["sections"].size(), log.sections.size());
    for (size_t s = 0; s < log.sections.size(); ++s) {
        const auto& section = log.sections[s];
        const Json& js = doc["sections"][s];
        EXPECT_EQ(js["title"], section.title);
        ASSERT_EQ(js["rows"].size(), section.rows.size()) << section.title;
        for (size_t r = 0; r < section.rows.size(); ++r) {
            EXPECT_EQ(js["rows"][r]["value"], section.rows[r].value);
            EXPECT_EQ(js["rows"][r].value("label", ""), section.rows[r].label);
            EXPECT_EQ(js["rows"][r].value("group", ""), section.rows[r].group);
        }
    }
}

const Json& row(const Json& doc, const std::string& section, const std::string& label,
                const std::string& group = "") {
    for (const auto& s : doc["sections"])
        if (s["name"] == section)
            for (const auto& r : s["rows"])
                if (r.value("label", "") == label && (group.empty() || r.value("group", "") == group))
                    return r;
    static const Json none;
    ADD_FAILURE() << section << " / " << label;
    return none;
}

}  // namespace

TEST(ReportJson, ARunsDocumentHoldsEveryRowAndTheExactFigures) {
    SavedRuns r;
    const std::string text = readFile(r.run());
    const SavedLog log = ReadSavedLog(text);
    const std::string doc = ReportJson(log, RunFacts(r.app));
    EXPECT_EQ(ReportSchemaProblems(doc), "");
    const Json j = Json::parse(doc);
    expectSameRows(log, j);
    EXPECT_EQ(j["format"], "nimbrel-report/1");
    EXPECT_EQ(j["program"]["version"], App::fullVersion());
    EXPECT_EQ(j["logStamp"], "20261224-093015");
    EXPECT_EQ(j["logSaved"], true);
    EXPECT_EQ(j["complete"], true);
    EXPECT_EQ(j["sessionDate"], "2026-12-24T09:30:15");
    EXPECT_EQ(j["memory"]["physical"]["totalBytes"], 8589934592ull);
    EXPECT_EQ(j["memory"]["virtual"]["availableBytes"], 140737000000000ull);
    EXPECT_EQ(j["memory"]["loadPercent"], 45);
    EXPECT_EQ(row(j, "Memory Details", "Available Memory", "Physical Memory")["bytes"], 4294967296ull);
    EXPECT_EQ(row(j, "Memory Details", "Memory Load")["percent"], 45);
    EXPECT_EQ(row(j, "Session Log", "Session Date")["iso"], "2026-12-24T09:30:15");
    EXPECT_EQ(row(j, "Session Log", "Startup Time")["seconds"], 0);
    EXPECT_EQ(row(j, "Software Settings", "LogTimers")["flag"], true);
    EXPECT_EQ(row(j, "Software Settings", "AutoSend")["flag"], false);
    EXPECT_FALSE(row(j, "Computer Details", "Computer Name").contains("flag"));
    for (const auto& s : j["sections"]) {
        if (s["name"] == "ACCPAC Modules in Active Company") {
            EXPECT_EQ(s["count"], 2);
        }
    }
}

TEST(ReportJson, ASavedLogAloneAndACutOffOneStayValid) {
    // Without a run's facts, and with values that are not UTF-8: still a document of the schema.
    std::string text = readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log");
    text.replace(text.find("TESTPC"), 6, "TEST\xFF\xFEPC");
    for (const std::string& t : {text, text.substr(0, text.find("Virtual Memory") + 4)}) {
        const SavedLog log = ReadSavedLog(t);
        const std::string doc =
            ReportJson(log, ReportFacts{"1.2.3.4", "", false, std::nullopt, {}, {}, {}, {}});
        EXPECT_EQ(ReportSchemaProblems(doc), "");
        const Json j = Json::parse(doc);
        EXPECT_EQ(j["complete"], log.complete);
        EXPECT_TRUE(j["logStamp"].is_null());
        EXPECT_TRUE(j["memory"]["physical"].is_null());
        EXPECT_EQ(row(j, "Memory Details", "Memory Load")["percent"], 45);
    }
}

TEST(ReportJson, TimersGiveSecondsWithTheirMilliseconds) {
    struct Case {
        std::string text;
        Json seconds;  // null: no machine form
    };
    const std::vector<Case> cases = {
        {"00:00:00.012 (hh:mm:ss)", 0.012},
        {"01:02:03.456 (hh:mm:ss)", 3723.456},
        {"00:00:02.100 (hh:mm:ss)", 2.1},
        {"00:00:02 (hh:mm:ss)", 2},
        {"23:59:59.999 (hh:mm:ss)", 86399.999},
        {"00:00:00 (hh:mm:ss)", 0},
        {"00:00:00.12 (hh:mm:ss)", nullptr},
        {"00:61:00 (hh:mm:ss)", nullptr},
        {"0:00:01 (hh:mm:ss)", nullptr},
        {"00:00:01.000x (hh:mm:ss)", nullptr},
        {"00:00:01", nullptr},
    };
    const std::string golden = readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log");
    const std::string row0 = "Processing Time\t\t: 00:00:00 (hh:mm:ss)";
    ASSERT_NE(golden.find(row0), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = golden;
        text.replace(text.find(row0), row0.size(), "Processing Time\t\t: " + c.text);
        const std::string doc =
            ReportJson(ReadSavedLog(text), ReportFacts{"1.2.3.4", "", false, std::nullopt, {}, {}, {}, {}});
        EXPECT_EQ(ReportSchemaProblems(doc), "");
        const Json j = Json::parse(doc);
        const Json& r = row(j, "Session Log", "Processing Time");
        EXPECT_EQ(r["value"], c.text);
        if (c.seconds.is_null()) {
            EXPECT_FALSE(r.contains("seconds")) << r.dump();
        } else {
            ASSERT_TRUE(r.contains("seconds"));
            EXPECT_EQ(r["seconds"], c.seconds);
            // Whole seconds stay an integer, as before; a fraction is written as it reads.
            EXPECT_EQ(r["seconds"].is_number_integer(), c.seconds.is_number_integer());
            EXPECT_EQ(r["seconds"].dump(), c.seconds.dump());
        }
    }
}

TEST(ReportJson, TheSchemaRefusesADocumentThatBreaksIt) {
    SavedRuns r;
    r.run();
    Json j = Json::parse(ReportJson(ReadSavedLog(r.app.run.log.plainText()), RunFacts(r.app)));
    j["sections"][1]["rows"][0]["flag"] = "Yes";
    j["sessionDate"] = "24/12/2026";
    const std::string problems = ReportSchemaProblems(j.dump());
    EXPECT_NE(problems.find("flag"), std::string::npos) << problems;
    EXPECT_NE(problems.find("sessionDate"), std::string::npos) << problems;
}

// nimbrel-report --json, as a log pipeline runs it.
struct Workstation {
    TempDir dir;
    std::string exe = installProgram("nimbrel-report", dir.path());
    ProcessResult run(const std::vector<std::string>& args) {
        return runProcess(exe, args,
                          {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"},
                           {"NIMBREL_CHECKIP_URL", "http://127.0.0.1:9/"},
                           {"LC_ALL", "C"},
                           {"LANG", "C"}});
    }
    std::string savedLog() const {
        if (!std::filesystem::exists(dir.file("Logs"))) return {};
        for (const auto& e : std::filesystem::directory_iterator(dir.file("Logs")))
            if (e.path().extension() == ".log") return readFile(e.path().string());
        return {};
    }
};

TEST(ReportJsonCommand, StandardOutputGetsTheDocumentOfTheSavedLog) {
    Workstation w;
    const auto r = w.run({"--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReportSchemaProblems(r.out), "");
    const Json j = Json::parse(r.out);
    expectSameRows(ReadSavedLog(w.savedLog()), j);
    EXPECT_TRUE(j["memory"]["physical"]["totalBytes"].get<uint64_t>() > 0);
    EXPECT_EQ(w.savedLog().find("{"), std::string::npos);  // the saved log is the text, as ever
}

TEST(ReportJsonCommand, AFileGetsTheDocumentAndStandardOutputTheText) {
    Workstation w;
    const auto r = w.run({"--json", w.dir.file("report.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.printedLog(), w.savedLog());
    const std::string doc = readFile(w.dir.file("report.json"));
    EXPECT_EQ(ReportSchemaProblems(doc), "");
    expectSameRows(ReadSavedLog(r.out), Json::parse(doc));
}

TEST(ReportJsonCommand, ALinkToStandardOutputIsWrittenThroughAndStays) {
    Workstation w;
    // As /dev/stdout is; a link of the test's own so that nothing of the system is at stake.
    ASSERT_EQ(symlink("/proc/self/fd/1", w.dir.file("out").c_str()), 0);
    const auto r = w.run({"--json", w.dir.file("out")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = w.savedLog();
    const std::string out = r.printedLog();
    ASSERT_GT(out.size(), text.size());
    EXPECT_EQ(out.substr(out.size() - text.size()), text);  // the document, then the text
    const std::string doc = out.substr(0, out.size() - text.size());
    EXPECT_EQ(ReportSchemaProblems(doc), "");
    EXPECT_TRUE(std::filesystem::is_symlink(w.dir.file("out")));
}

TEST(ReportJsonCommand, AFileThatCannotBeWrittenIsSaidAndLeavesNothingBehind) {
    Workstation w;
    const auto r = w.run({"--json", w.dir.file("no/such/folder/report.json")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("the JSON report was not written"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(w.dir.file("no")));
    EXPECT_FALSE(w.savedLog().empty());  // the run's own pair is saved all the same
}

// Every way of asking for the document gives one of the schema, whether or not the run wrote a log.
struct JsonForm {
    const char* name;
    std::vector<std::string> args;  // "FILE" stands for a file in the program folder
    bool toFile;
    bool run;  // false: noprocessing, no log
};

void PrintTo(const JsonForm& f, std::ostream* os) { *os << f.name; }

class ReportJsonForms : public ::testing::TestWithParam<JsonForm> {};

TEST_P(ReportJsonForms, GiveADocumentOfTheSchema) {
    const JsonForm& form = GetParam();
    Workstation w;
    const std::string file = w.dir.file("report.json");
    std::vector<std::string> args;
    for (const std::string& a : form.args) {
        if (a == "FILE")
            args.push_back(file);
        else if (a == "--json=FILE")
            args.push_back("--json=" + file);
        else
            args.push_back(a);
    }
    const auto r = w.run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::filesystem::exists(file), form.toFile);
    const std::string doc = form.toFile ? readFile(file) : r.out;
    EXPECT_EQ(ReportSchemaProblems(doc), "");
    const Json j = Json::parse(doc);
    EXPECT_EQ(j["program"]["name"], "Nimbrel");
    EXPECT_EQ(j["program"]["version"], App::fullVersion());
    EXPECT_EQ(j["logSaved"], form.run);
    EXPECT_EQ(j["complete"], form.run);
    if (form.run) {
        expectSameRows(ReadSavedLog(w.savedLog()), j);
        if (form.toFile) {
            EXPECT_EQ(r.printedLog(), w.savedLog());
        }
    } else {
        EXPECT_TRUE(j["sections"].empty());
        EXPECT_TRUE(j["logStamp"].is_null());
        EXPECT_TRUE(w.savedLog().empty());
        if (form.toFile) {
            EXPECT_EQ(r.out, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReportJsonForms,
    ::testing::Values(JsonForm{"Json", {"--json"}, false, true},
                      JsonForm{"JsonDash", {"--json", "-"}, false, true},
                      JsonForm{"JsonFile", {"--json", "FILE"}, true, true},
                      JsonForm{"JsonEqualsFile", {"--json=FILE"}, true, true},
                      JsonForm{"NoprocessingJson", {"noprocessing", "--json"}, false, false},
                      JsonForm{"JsonNoprocessing", {"--json", "noprocessing"}, false, false},
                      JsonForm{"NoprocessingJsonFile", {"noprocessing", "--json", "FILE"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });
