// Reading back and comparing saved logs, and the report's JSON: two logs of 100,000 rows each, and the
// cost --json adds to one run (the run's text read back and written as the document).
//
// CompareProcess/*: the whole `nimbrel-report --compare OLD NEW` beside `diff OLD NEW` on the same two
// files, run in turn (interleaved) NIMBREL_BENCH_RUNS times (default 21); medians of the wall time and
// the peak resident memory of each child. Goals: time at most 1.2 times diff's on 100,000-row logs;
// peak memory at most 1.5 times the two files on 2,000,000-row logs. The program comes from
// NIMBREL_REPORT, else <build>/nimbrel-report beside this benchmark's folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "compare/compare_command.h"
#include "platform/linux/backends.h"

extern char** environ;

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

// The two files compared as --compare does: the newer held, the older read as a stream.
void BM_CompareTwo100kRowLogFiles(benchmark::State& state) {
    const std::string dir =
        std::filesystem::temp_directory_path() / ("nimbrel-bench-cmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/a.log", std::ios::binary) << bigLog(100000, false);
    std::ofstream(dir + "/b.log", std::ios::binary) << bigLog(100000, true);
    platform::LinuxFileSystem fs;
    size_t differences = 0;
    for (auto _ : state) {
        const FileComparison f = CompareLogFiles(fs, dir + "/a.log", dir + "/b.log", false);
        differences = f.comparison.differences.size();
        benchmark::DoNotOptimize(differences);
    }
    state.counters["differences"] = static_cast<double>(differences);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompareTwo100kRowLogFiles)->Unit(benchmark::kMillisecond);

struct Child {
    double ms = 0;
    long peakKb = 0;
};

// A child's wall time. Its peak memory comes from /usr/bin/time: a child started from this process
// would count this process's own pages, which it shares until it loads its program.
Child runChild(std::vector<std::string> args, const std::string& peakFile = {}) {
    if (!peakFile.empty()) args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return c;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!peakFile.empty()) {
        // The figure is the last line ("Command exited with non-zero status 1" may come first).
        std::ifstream in(peakFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) c.peakKb = std::atol(line.c_str());
    }
    return c;
}

template <class T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T{} : v[v.size() / 2];
}

std::string reportProgram() {
    if (const char* p = std::getenv("NIMBREL_REPORT"); p && *p) return p;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "nimbrel-report")
        .string();
}

// nimbrel-report --compare against diff, in turn, on two logs of `rows` rows.
void BM_CompareProcessAgainstDiff(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string program = reportProgram();
    if (!std::filesystem::is_regular_file(program)) {
        state.SkipWithError(("no program at " + program).c_str());
        return;
    }
    const std::string dir =
        std::filesystem::temp_directory_path() / ("nimbrel-bench-cmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = dir + "/a.log", b = dir + "/b.log";
    std::ofstream(a, std::ios::binary) << bigLog(rows, false);
    std::ofstream(b, std::ios::binary) << bigLog(rows, true);
    const double fileKb =
        static_cast<double>(std::filesystem::file_size(a) + std::filesystem::file_size(b)) / 1024.0;
    const char* env = std::getenv("NIMBREL_BENCH_RUNS");
    const int runs = std::max(3, env ? std::atoi(env) : (rows > 500000 ? 5 : 21));
    std::vector<double> oursMs, diffMs;
    std::vector<long> oursKb, diffKb;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            oursMs.push_back(runChild({program, "--compare", a, b}).ms);
            diffMs.push_back(runChild({"diff", a, b}).ms);
        }
        for (int i = 0; i < 3; ++i) {
            oursKb.push_back(runChild({program, "--compare", a, b}, dir + "/peak").peakKb);
            diffKb.push_back(runChild({"diff", a, b}, dir + "/peak").peakKb);
        }
        state.SetIterationTime(median(oursMs) / 1000);
    }
    std::filesystem::remove_all(dir);
    const double timeRatio = median(oursMs) / median(diffMs);
    const double memoryOfFiles = static_cast<double>(median(oursKb)) / fileKb;
    state.counters["report_ms"] = median(oursMs);
    state.counters["diff_ms"] = median(diffMs);
    state.counters["report_peak_kB"] = static_cast<double>(median(oursKb));
    state.counters["diff_peak_kB"] = static_cast<double>(median(diffKb));
    std::printf(
        "\n--compare of two %d-row logs (%.1f MB together), medians of %d interleaved runs (memory: 3):\n",
        rows, fileKb / 1024, runs);
    std::printf(
        "  time   %8.1f ms vs diff %8.1f ms = %5.2fx%s\n", median(oursMs), median(diffMs), timeRatio,
        rows <= 100000 ? (timeRatio <= 1.2 ? "  (goal <= 1.20x: met)" : "  (goal <= 1.20x: MISS)") : "");
    std::printf("  memory %8ld kB vs diff %8ld kB = %5.2fx; %.2fx the two files%s\n", median(oursKb),
                median(diffKb), static_cast<double>(median(oursKb)) / static_cast<double>(median(diffKb)),
                memoryOfFiles,
                rows > 500000 ? (memoryOfFiles <= 1.5 ? "  (goal <= 1.50x the files: met)"
                                                      : "  (goal <= 1.50x the files: MISS)")
                              : "");
}
BENCHMARK(BM_CompareProcessAgainstDiff)
    ->Arg(100000)
    ->Arg(2000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
