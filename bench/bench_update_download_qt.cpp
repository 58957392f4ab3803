// The installer download of the update window against curl on the same 200 MB file from the local test
// server, and how late the window's event loop gets while the download runs.
//
// Both write into the same temporary folder. UpdateDownload runs the window's real download (the
// presenter's DownloadFile with the window on Qt's offscreen platform, its progress bar included) while a
// 5 ms precise timer measures the event loop: max_latency_ms is the worst lateness of a tick.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/app.h"
#include "core/app_config.h"
#include "qt/frmUpdates.h"
#include "support/http_server.h"
#include "support/qt/gui_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr size_t kFileBytes = 200u * 1024 * 1024;

struct Served {
    nimbrel::test::TempDir dir;
    std::string root = dir.file("www");
    std::string out = dir.file("out");
    std::unique_ptr<nimbrel::test::HttpServer> server;
    Served() {
        fs::create_directories(root + "/arsrepo/nb");
        fs::create_directories(out);
        std::ofstream f(root + "/arsrepo/nb/nb-setup-2018.1.0.60.exe", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
        for (size_t i = 0; i < kFileBytes / block.size(); ++i) f.write(block.data(), block.size());
        f.close();
        server = std::make_unique<nimbrel::test::HttpServer>(std::vector<nimbrel::test::HttpServer::Route>{},
                                                             root);
    }
    std::string url() const { return server->baseUrl() + "/arsrepo/nb/nb-setup-2018.1.0.60.exe"; }
};

Served& served() {
    static Served s;
    return s;
}

void CurlDownload(benchmark::State& state) {
    Served& s = served();
    const std::string target = s.out + "/curl.exe";
    for (auto _ : state) {
        std::vector<std::string> args{"/usr/bin/curl", "-s", "-f", "-o", target, s.url()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl cannot start");
            return;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(target) != kFileBytes) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void UpdateDownload(benchmark::State& state) {
    Served& s = served();
    nimbrel::test::GuiFixture gui;
    gui.prime();
    gui.app.config.vendorUrl = s.server->baseUrl();
    nimbrel::frmUpdates window(gui.app, "2018.1.0.52");
    window.show();
    const std::string target = s.out + "/nb-setup-2018.1.0.60.exe";

    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = -1;
        double worst = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) worst = std::max(worst, (now - last) / 1e6 - 5.0);
            last = now;
        });
        clock.start();
        tick.start();
        const bool ok = window.presenter().DownloadFile(s.url(), target);
        tick.stop();
        if (!ok || fs::file_size(target) != kFileBytes) {
            state.SkipWithError("the download failed");
            return;
        }
        worstMs = std::max(worstMs, worst);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    state.counters["max_latency_ms"] = worstMs;
}

BENCHMARK(CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(UpdateDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
