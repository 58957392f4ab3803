// The module catalogue: reading a modules.dat of N lines from the program folder into the catalogue
// (read, split, load, order by Key with the first lookup), and looking keys up in it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/app.h"
#include "core/module_catalogue.h"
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
    for (auto _ : state) {
        nimbrel::modCustom::ReadCSVFile(app, "modules.dat");
        benchmark::DoNotOptimize(app.accpac.catalogue.lookup("K1"));
    }
    if (app.accpac.catalogue.size() != static_cast<size_t>(lines)) throw std::runtime_error("rows lost");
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

}  // namespace
