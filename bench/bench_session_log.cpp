// The Session Log document: building a log of N rows, and saving it as .log and .rtf. Both must grow
// linearly with the rows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/session_log.h"
#include "platform/linux/backends.h"

namespace {

using nimbrel::SessionLog;

void banner(SessionLog& log, const std::string& title) {
    log.setIndent(0);
    log.setBold(true);
    log.append("\r\n== " + title + " ==\r\n");
    log.setBold(false);
    log.setIndent(200);
}

// A log in the report's shapes: the header, sections of 20 rows under their banners, every fifth row
// nested, one red warning half-way, the footer.
void writeLog(SessionLog& log, int rows) {
    const std::string fullRule(80, '=');
    log.setFontName("Arial, Regular");
    log.setBold(true);
    log.setFontSize(10);
    log.append(fullRule + "\r\nNimbrel Session Log\t\t: Version: 2026.1.0.4\r\n" + fullRule + "\r\n");
    log.setBold(false);
    log.append("Session Date\t\t\t: 05/01/2024 13:45:01\r\n" + std::string(80, '-') + "\r\n");
    for (int i = 0; i < rows; ++i) {
        if (i % 20 == 0) banner(log, "Section " + std::to_string(i / 20));
        if (i == rows / 2) {
            log.setBold(true);
            log.setColour(nimbrel::kRed);
            log.append("\r\n*** ACCPAC checking disabled ***\r\n");
            log.setBold(false);
        }
        if (i % 5 == 4) {
            log.setIndent(400);
            log.append("Module " + std::to_string(i) + "\t\t: Accounts Payable \xE2\x80\x93 6.5A\r\n");
            log.setIndent(200);
        } else {
            log.append("Product Name\t\t: Nimbrel {" + std::to_string(i) + "}\r\n");
        }
    }
    log.setIndent(0);
    log.setBold(true);
    log.append(fullRule + "\r\nThis Session Log was created by Nimbrel from Brindle Works\r\n" +
               "Website: https://www.brindleworks.example\r\n" + fullRule);
}

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void BM_SessionLogAppend(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SessionLog log;
        writeLog(log, rows);
        benchmark::DoNotOptimize(log.plainText().data());
    }
    state.SetComplexityN(rows);
}
BENCHMARK(BM_SessionLogAppend)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SessionLogSave(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    SessionLog log;
    writeLog(log, rows);
    TempFolder dir;
    platform::LinuxFileSystem fs;
    const std::string base = dir.file("NB-20240105-134501");
    size_t bytes = 0;
    for (auto _ : state) {
        fs.writeUsersFile(base + ".log", log.plainText());
        const std::string rtf = log.rtf();
        fs.writeUsersFile(base + ".rtf", rtf);
        bytes += log.plainText().size() + rtf.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetComplexityN(rows);
}
BENCHMARK(BM_SessionLogSave)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
