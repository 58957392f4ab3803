// The module catalogue: reading a modules.dat of N lines from the program folder into the catalogue
// (read, split, load, order by Key with the first lookup), and looking keys up in it. BM_Catalogue100MB
// reads a 100 MB modules.dat in child processes, the streamed read beside the whole-file read it
// replaced (interleaved), and prints the medians of time and peak memory with its goal.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_config.h"
#include "core/module_catalogue.h"
#include "core/text.h"
#include "diagnostics/error_reporter.h"
#include "platform/linux/backends.h"
#include "sessionlog/accpac/custom.h"

namespace {

// Keys in no particular order, so that loading has to sort them.
std::string catalogueText(int lines) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 40);
    for (int i = 0; i < lines; ++i) {
        const unsigned k = (static_cast<unsigned>(i) * 2654435761u) % 100000000u;
        text += "K" + std::to_string(k) + ",Module description number " + std::to_string(i) + "\r\n";
    }
    return text;
}

// A box here would be a fault of the benchmark's own set-up.
class QuietUi : public nimbrel::WindowlessUi {
public:
    int messageBox(const nimbrel::MessageBox&) override { throw std::runtime_error("no box expected"); }
};

class FolderSystemInfo : public platform::LinuxSystemInfo {
public:
    explicit FolderSystemInfo(std::string folder) : LinuxSystemInfo({}), folder_(std::move(folder)) {}
    std::string programFolder() override { return folder_; }

private:
    std::string folder_;
};

void BM_ReadModulesDat(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    char tmpl[] = "/tmp/nimbrel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    const std::string folder = tmpl;
    std::ofstream(folder + "/modules.dat", std::ios::binary) << catalogueText(lines);

    platform::LinuxPlatform backend({});
    FolderSystemInfo system(folder);
    platform::Platform p{backend.profile, backend.registry, backend.fs,     system,       backend.processors,
                         backend.memory,  backend.clock,    backend.locale, backend.http, backend.eventLog,
                         backend.office,  backend.accpac,   backend.mail};
    QuietUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(p, ui, reporter, nimbrel::AppConfig{});
    // The catalogue keeps the rows a run can look up: these modules (and two-character keys).
    app.accpac.moduleKeys = {"K0", "K2654435761"};
    for (auto _ : state) {
        nimbrel::modCustom::ReadCSVFile(app, "modules.dat");
        benchmark::DoNotOptimize(app.accpac.catalogue.lookup("K0"));
    }
    if (!app.accpac.catalogue.lookup("K0")) throw std::runtime_error("row lost");
    state.SetItemsProcessed(state.iterations() * lines);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadModulesDat)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
    nimbrel::ModuleCatalogue catalogue;
    for (const auto& line : nimbrel::ParseCatalogue(catalogueText(100000))) catalogue.add(*line.row);
    catalogue.lookup("K0");
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(catalogue.lookup("K" + std::to_string(i++ % 100000)));
}
BENCHMARK(BM_Lookup);

// ---- A 100 MB modules.dat, each read in a process of its own so that its peak memory is its own.

constexpr size_t kBigFileBytes = 100u << 20;
// Goals: the streamed read holds a piece and a line, and the rows in use, whatever the file's size;
// and it is not slower than reading the whole file.
constexpr double kGoalPeakMb = 8.0;
constexpr double kGoalTimeRatio = 1.0;

std::string writeBigCatalogue(const std::string& folder) {
    const std::string path = folder + "/modules.dat";
    std::ofstream out(path, std::ios::binary);
    out << "GL,General Ledger\r\nAR,Accounts Receivable\r\n";
    size_t written = 0;
    std::string chunk;
    for (unsigned i = 0; written < kBigFileBytes; ++i) {
        const unsigned k = (i * 2654435761u) % 100000000u;
        chunk += "K" + std::to_string(k) + ",Module description number " + std::to_string(i) + "\r\n";
        if (chunk.size() > (1u << 20)) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    out << chunk;
    return path;
}

enum class Way { Nothing, Whole, Streamed };

// In the child: one read of the catalogue the given way.
void readOnce(Way way, const std::string& folder) {
    platform::LinuxPlatform backend({});
    FolderSystemInfo system(folder);
    platform::Platform p{backend.profile, backend.registry, backend.fs,     system,       backend.processors,
                         backend.memory,  backend.clock,    backend.locale, backend.http, backend.eventLog,
                         backend.office,  backend.accpac,   backend.mail};
    QuietUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(p, ui, reporter, nimbrel::AppConfig{});
    app.accpac.moduleKeys = {"GL", "AR", "K0"};
    if (way == Way::Whole) {
        // The read it replaced: the whole file, turned into UTF-8, split, every row kept.
        const std::string text = backend.fs.readFile(folder + "/modules.dat");
        const std::string utf8 = nimbrel::TextAsUtf8(text);
        auto& catalogue = app.accpac.catalogue;
        catalogue.create();
        for (auto& line : nimbrel::ParseCatalogue(utf8))
            if (line.row) catalogue.add(std::move(*line.row));
    } else if (way == Way::Streamed) {
        nimbrel::modCustom::ReadCSVFile(app, "modules.dat");
    }
    if (way != Way::Nothing && app.accpac.catalogue.lookup("GL") != "General Ledger") _exit(3);
}

struct Figures {
    double ms = 0;
    double peakMb = 0;
};

Figures inChild(Way way, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        readOnce(way, folder);
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child failed");
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_Catalogue100MB(benchmark::State& state) {
    char tmpl[] = "/tmp/nimbrel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    const std::string folder = tmpl;
    writeBigCatalogue(folder);
    constexpr int kRounds = 5;
    std::vector<double> floorMb, wholeMs, wholeMb, streamMs, streamMb;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Figures none = inChild(Way::Nothing, folder);
            const Figures whole = inChild(Way::Whole, folder);
            const Figures streamed = inChild(Way::Streamed, folder);
            floorMb.push_back(none.peakMb);
            wholeMs.push_back(whole.ms - none.ms);
            wholeMb.push_back(whole.peakMb - none.peakMb);
            streamMs.push_back(streamed.ms - none.ms);
            streamMb.push_back(streamed.peakMb - none.peakMb);
        }
    }
    std::filesystem::remove_all(folder);
    const double wMs = median(wholeMs), wMb = median(wholeMb), sMs = median(streamMs), sMb = median(streamMb);
    std::printf(
        "modules.dat of %zu MB, %d rounds interleaved, medians above a process that reads nothing (%.1f "
        "MB):\n"
        "  whole-file read: %8.1f ms  %7.1f MB peak\n"
        "  streamed read:   %8.1f ms  %7.1f MB peak\n"
        "  streamed / whole: time %.2f, peak memory %.3f\n"
        "  goal: streamed peak <= %.0f MB %s; streamed time <= %.2f x whole %s\n",
        kBigFileBytes >> 20, kRounds, median(floorMb), wMs, wMb, sMs, sMb, sMs / wMs, sMb / wMb, kGoalPeakMb,
        sMb <= kGoalPeakMb ? "(met)" : "MISS", kGoalTimeRatio,
        sMs / wMs <= kGoalTimeRatio ? "(met)" : "MISS");
    state.counters["whole_ms"] = wMs;
    state.counters["streamed_ms"] = sMs;
    state.counters["whole_MB"] = wMb;
    state.counters["streamed_MB"] = sMb;
}
BENCHMARK(BM_Catalogue100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
