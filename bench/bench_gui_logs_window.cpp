// The Logs window opening on a folder of 100, 10,000 and 100,000 saved logs (listing, sorting and showing
// the grid, then a jump to the last row), and a 10 MB log opening in the log viewer. The opening's goal:
// at most 500 ms on 100,000 logs (printed, with MISS when missed).
// Runs on Qt's offscreen platform; the folder is built once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/app.h"
#include "core/app_config.h"
#include "core/ui.h"
#include "diagnostics/error_reporter.h"
#include "platform/linux/backends.h"
#include "qt/frmLogDetails.h"
#include "qt/frmLogs.h"
#include "qt/log_text_qt.h"

namespace {

using SilentUi = nimbrel::WindowlessUi;

struct World {
    std::string folder;
    platform::LinuxPlatform platform{{}};
    SilentUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    std::unique_ptr<nimbrel::App> app;
    World(int logs) {
        char tmpl[] = "/tmp/nimbrel-bench-logs-XXXXXX";
        folder = mkdtemp(tmpl);
        std::filesystem::create_directories(folder + "/Logs");
        for (int i = 0; i < logs; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/Logs/NB-%08d-%06d.log", 20200101 + i / 100, i % 100);
            std::ofstream(folder + name) << "== Session Log ==\r\n";
            std::snprintf(name, sizeof name, "/Logs/NB-%08d-%06d.rtf", 20200101 + i / 100, i % 100);
            std::ofstream(folder + name) << "{\\rtf1}";
        }
        app = std::make_unique<nimbrel::App>(platform.get(), ui, reporter, nimbrel::AppConfig{});
        app->facts.logsFolder = folder + "/Logs";
    }
    ~World() { std::filesystem::remove_all(folder); }
};

struct Opening {
    double openMs, lastRowMs;
    size_t runs;
};
std::map<int, Opening>& summary() {
    static std::map<int, Opening> m;
    return m;
}

void BM_LogsWindowOpens(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    World world(logs);
    std::vector<double> openMs, lastRowMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        nimbrel::frmLogs window(*world.app);
        window.show();
        QApplication::processEvents();  // laid out and painted once
        openMs.push_back(t.nsecsElapsed() / 1e6);
        // The user jumps to the oldest log: the rows shown there are read then.
        t.restart();
        window.grdLogs->scrollToBottom();
        QApplication::processEvents();
        lastRowMs.push_back(t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(window.grdLogs->model()->rowCount());
    }
    std::sort(openMs.begin(), openMs.end());
    std::sort(lastRowMs.begin(), lastRowMs.end());
    const double open = openMs[openMs.size() / 2], last = lastRowMs[lastRowMs.size() / 2];
    state.counters["logs"] = static_cast<double>(logs);
    state.counters["open_ms"] = open;
    state.counters["to_last_row_ms"] = last;
    summary()[logs] = {open, last, openMs.size()};
}
BENCHMARK(BM_LogsWindowOpens)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 10 MB log in the log viewer: the time until the whole text is in, and the longest stretch in which
// the window served no event (the "freeze" a user would feel).
void BM_TenMegabyteLogOpens(benchmark::State& state) {
    World world(0);
    world.app->selectedLogPath = world.folder + "/Logs/NB-big.log";
    {
        std::string big;
        while (big.size() < 10u * 1024 * 1024)
            big += "Physical Memory Available\t: 4,294,967,296 bytes  Größe\r\n";
        std::ofstream(world.app->selectedLogPath, std::ios::binary) << big;
    }
    double longestGapMs = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        gap.start();
        tick.start();
        nimbrel::frmLogDetails window(*world.app);
        window.show();
        while (!window.txtLog->loaded()) QApplication::processEvents();
    }
    state.counters["longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_TenMegabyteLogOpens)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [logs, o] : summary())
        std::printf(
            "Logs window on %d logs (%d files): opens in %.1f ms, to the last row %.1f ms (median of "
            "%zu)%s\n",
            logs, 2 * logs, o.openMs, o.lastRowMs, o.runs,
            logs == 100000 ? (o.openMs <= 500 ? " (goal <= 500 ms: met)" : " (goal <= 500 ms: MISS)") : "");
    benchmark::Shutdown();
    return 0;
}
