// The Logs window opening on a folder of 10,000 saved logs: listing, sorting and showing the grid.
// Runs on Qt's offscreen platform; the folder is built once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/app.h"
#include "core/ui.h"
#include "platform/linux/backends.h"
#include "qt/frmLogs.h"

namespace {

class SilentUi : public nimbrel::Ui {
public:
    void setStatus(std::string_view) override {}
    void setProgress(int) override {}
    void setProgressVisible(bool) override {}
    void setOutputVisible(bool) override {}
    void setBusyPictureVisible(bool) override {}
    void focusOutput() override {}
    std::string title() override { return {}; }
    void setTitle(const std::string&) override {}
    void setTrayToolTip(const std::string&) override {}
    void setEmailEnabled(bool) override {}
    void repaint() override {}
    void pumpEvents() override {}
    int messageBox(const nimbrel::MessageBox&) override { return nimbrel::answer::kIgnore; }
    void setBusyPointer(bool) override {}
    void saveScreenshot(const std::string&) override {}
    void beep() override {}
    void showSplashModal() override {}
    void showMainWindow() override {}
    void closeMainWindow() override {}
};

struct World {
    std::string folder;
    platform::LinuxPlatform platform{{}};
    SilentUi ui;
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
        app = std::make_unique<nimbrel::App>(platform.get(), ui, nimbrel::AppConfig{});
        app->facts.logsFolder = folder + "/Logs";
    }
    ~World() { std::filesystem::remove_all(folder); }
};

void BM_LogsWindowOpens(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nimbrel::frmLogs window(*world.app);
        window.show();
        QApplication::processEvents();  // laid out and painted once
        benchmark::DoNotOptimize(window.grdLogs->model()->rowCount());
    }
    state.counters["logs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LogsWindowOpens)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
