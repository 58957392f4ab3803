// Reading back and comparing saved logs, and the report's JSON: two logs of 100,000 rows each, and the
// cost --json adds to one run (the run's text read back and written as the document).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "compare/log_compare.h"
#include "compare/log_reader.h"
#include "sessionlog/report_json.h"

using namespace nimbrel;

namespace {

// A log of `rows` rows in sections of 500: details under headings, numbered rows, and every 1000th
// value changed, every 5000th row left out, when `later`.
std::string bigLog(int rows, bool later) {
    const std::string rule(80, '=');
    std::string t = rule + "\r\nNimbrel Session Log\t\t: Version: 2026.1.0.4\r\n" + rule + "\r\n";
    t += "Session Date\t\t\t: 24/12/2026 09:3" + std::string(later ? "1" : "0") + ":15\r\n" +
         std::string(80, '-') + "\r\n";
    for (int i = 0; i < rows; ++i) {
        if (i % 500 == 0) t += "\r\n== Section " + std::to_string(i / 500) + " (Count: 500) ==\r\n";
        if (i % 100 == 0) t += "Group " + std::to_string(i / 100) + "\r\n";
        if (later && i % 5000 == 4999) continue;
        const std::string value = "value " + std::to_string(i) + (later && i % 1000 == 0 ? " new" : "");
        if (i % 10 == 9)
            t += std::to_string(i % 100) + ".\tModule " + std::to_string(i) + "\r\n";
        else
            t += "Row label " + std::to_string(i) + "\t\t: " + value + "\r\n";
    }
    t += rule + "\r\nThis Session Log was created by Nimbrel from Brindle Works\r\nWebsite: x\r\n" + rule;
    return t;
}

void BM_CompareTwo100kRowLogs(benchmark::State& state) {
    const std::string a = bigLog(100000, false), b = bigLog(100000, true);
    size_t differences = 0;
    for (auto _ : state) {
        const SavedLog older = ReadSavedLog(a), newer = ReadSavedLog(b);
        const LogComparison c = CompareSavedLogs(older, newer);
        differences = c.differences.size();
        benchmark::DoNotOptimize(differences);
    }
    state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(BM_CompareTwo100kRowLogs)->Unit(benchmark::kMillisecond);

void BM_ReadOne100kRowLog(benchmark::State& state) {
    const std::string a = bigLog(100000, false);
    for (auto _ : state) benchmark::DoNotOptimize(ReadSavedLog(a).rowCount());
}
BENCHMARK(BM_ReadOne100kRowLog)->Unit(benchmark::kMillisecond);

// What --json adds to a run: the run's text (the golden run's) read back and the document written.
void BM_JsonOfARun(benchmark::State& state) {
    std::ifstream in(NIMBREL_GOLDEN_LOG, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ReportFacts facts{"2026.1.0.4",
                      "20261224-093015",
                      true,
                      platform::LocalTime{2026, 12, 24, 9, 30, 15, 0},
                      ReportFacts::Figures{8589934592ull, 4294967296ull},
                      ReportFacts::Figures{12884901888ull, 6442450944ull},
                      ReportFacts::Figures{140737488355328ull, 140737000000000ull},
                      45u};
    const std::string log = text.str();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string doc = ReportJson(ReadSavedLog(log), facts);
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JsonOfARun)->Unit(benchmark::kMicrosecond);

}  // namespace
