// The Email Preview window opening on a 1 MB Session Log, shown whole and with the personal details
// hidden: from its construction (the message composed, the saved pair read or the copies redacted) to its
// first paint, against a plain dialog with a text box given the same log, interleaved round by round. Also
// the time until every text box holds its whole text, the longest stretch without serving an event meanwhile,
// and a switch of the check box. The goal: open in at most 150 ms (printed, with MISS when missed).
// Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/app.h"
#include "core/app_config.h"
#include "core/log_files.h"
#include "core/ui.h"
#include "diagnostics/error_reporter.h"
#include "platform/linux/backends.h"
#include "qt/frmEmailPreview.h"

namespace {

constexpr double kGoalMs = 150;
constexpr size_t kLogBytes = 1024 * 1024;

struct World {
    std::string folder;
    platform::LinuxPlatform platform{{}};
    nimbrel::WindowlessUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    std::unique_ptr<nimbrel::App> app;
    explicit World(bool hide) {
        char tmpl[] = "/tmp/nimbrel-bench-preview-XXXXXX";
        folder = mkdtemp(tmpl);
        std::filesystem::create_directories(folder + "/Logs");
        app = std::make_unique<nimbrel::App>(platform.get(), ui, reporter, nimbrel::AppConfig{});
        app->facts.logsFolder = folder + "/Logs";
        app->facts.settingsPath = folder + "/Nimbrel.ini";
        if (hide) std::ofstream(app->facts.settingsPath) << "[Mail]\r\nRedact=1\r\n";
        // A long run's log: sections of rows, some of them naming the workstation, its user and address.
        auto& log = app->run.log;
        app->run.personal = {{nimbrel::PersonalKind::Computer, "ORION-PC"},
                             {nimbrel::PersonalKind::User, "jdoe"},
                             {nimbrel::PersonalKind::Address, "192.168.20.14"}};
        for (int section = 0; log.plainText().size() < kLogBytes; ++section) {
            nimbrel::Banner(log, "Section " + std::to_string(section));
            for (int row = 0; row < 40; ++row) {
                log.append("Computer Name\t\t\t: ORION-PC\r\n");
                log.append("Module " + std::to_string(row) +
                           "\t\t\t\t: Version 7.1A, user jdoe at 192.168.20.14\r\n");
                log.setBold(true);
                log.append("Warning\t\t\t\t: ");
                log.setColour(nimbrel::kRed);
                log.append("not installed\r\n");
                log.setColour(0);
                log.setBold(false);
            }
        }
        app->run.logStamp = "20261224-120000";
        app->run.logSaved = true;
        const std::string base = nimbrel::SavedLogBasePath(*app, app->run.logStamp);
        std::ofstream(base + ".log", std::ios::binary) << log.plainText();
        std::ofstream(base + ".rtf", std::ios::binary) << log.rtf();
    }
    ~World() { std::filesystem::remove_all(folder); }
};

// The floor: a dialog that shows the same text in one plain text box.
struct Baseline {
    QDialog dialog;
    QPlainTextEdit* box;
    explicit Baseline(const std::string& text) {
        auto* layout = new QVBoxLayout(&dialog);
        box = new QPlainTextEdit(&dialog);
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        layout->addWidget(box);
        box->setPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
        dialog.resize(720, 640);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double openMs = 0, baselineMs = 0, loadedMs = 0, longestGapMs = 0, switchMs = 0;
    size_t rounds = 0;
};
std::map<bool, Figures>& summary() {
    static std::map<bool, Figures> m;
    return m;
}

void BM_EmailPreviewOpens(benchmark::State& state) {
    const bool hide = state.range(0) != 0;
    World world(hide);
    const std::string& text = world.app->run.log.plainText();
    std::vector<double> open, baseline, loaded, gaps, switches;
    bool previewFirst = false;
    for (auto _ : state) {
        auto runBaseline = [&] {
            QElapsedTimer t;
            t.start();
            Baseline b(text);
            b.dialog.show();
            QApplication::processEvents();
            baseline.push_back(t.nsecsElapsed() / 1e6);
        };
        auto runPreview = [&] {
            QElapsedTimer t;
            t.start();
            nimbrel::frmEmailPreview window(*world.app);
            window.show();
            QApplication::processEvents();  // laid out and painted once
            open.push_back(t.nsecsElapsed() / 1e6);
            // The rest goes in between events; the longest wait for one is what a user would feel.
            double longest = 0;
            QElapsedTimer gap;
            QTimer tick;
            tick.setInterval(0);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                longest = std::max(longest, gap.nsecsElapsed() / 1e6);
                gap.restart();
            });
            gap.start();
            tick.start();
            while (!window.loaded()) QApplication::processEvents();
            loaded.push_back(t.nsecsElapsed() / 1e6);
            gaps.push_back(longest);
            QElapsedTimer s;
            s.start();
            window.chkHide->click();
            QApplication::processEvents();
            switches.push_back(s.nsecsElapsed() / 1e6);
            benchmark::DoNotOptimize(window.presenter().body().size());
        };
        // Each round in the other order, so neither gains from what the other left warm.
        if (previewFirst) {
            runPreview();
            runBaseline();
        } else {
            runBaseline();
            runPreview();
        }
        previewFirst = !previewFirst;
    }
    Figures f{median(open), median(baseline), median(loaded), median(gaps), median(switches), open.size()};
    state.counters["open_ms"] = f.openMs;
    state.counters["baseline_ms"] = f.baselineMs;
    state.counters["ratio"] = f.baselineMs > 0 ? f.openMs / f.baselineMs : 0;
    state.counters["loaded_ms"] = f.loadedMs;
    state.counters["longest_gap_ms"] = f.longestGapMs;
    state.counters["switch_ms"] = f.switchMs;
    summary()[hide] = f;
}
BENCHMARK(BM_EmailPreviewOpens)
    ->ArgName("hidden")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [hide, f] : summary())
        std::printf(
            "Email Preview on a 1 MB log, %s: opens in %.1f ms against %.1f ms for a plain dialog with the "
            "text (ratio %.2f); whole text in after %.1f ms, longest stretch without events %.1f ms; the "
            "check box switches in %.1f ms (medians of %zu interleaved rounds) (goal <= %.0f ms: %s)\n",
            hide ? "personal details hidden" : "shown whole", f.openMs, f.baselineMs,
            f.baselineMs > 0 ? f.openMs / f.baselineMs : 0.0, f.loadedMs, f.longestGapMs, f.switchMs,
            f.rounds, kGoalMs, f.openMs <= kGoalMs ? "met" : "MISS");
    benchmark::Shutdown();
    return 0;
}
