// The whole nimbrel-report process, start to exit, against a local HTTP server: wall time and peak
// resident memory of each run, reported as the median over the runs. A second case points the vendor's
// address at a server that accepts and never answers, so the connectivity test runs into its deadline.
//
//   bench_report_process [benchmark flags] [path/to/nimbrel-report]
//
// The program comes from the argument, else NIMBREL_REPORT, else <build>/nimbrel-report beside this
// benchmark's folder. It is copied into a temporary program folder (the program folder is the executable's
// folder) and run there with its output discarded. NIMBREL_BENCH_RUNS sets the number of runs (default 50;
// the silent case makes a tenth of them, each waits for the deadline).
//
// The report against its floor program (bench/floor_report), the desktop start against a bare Qt window
// and the report under Wine are measured side by side, interleaved, by bench_process_pairs.
//
// EarlierLogs runs the same report with an empty Logs folder, with 10,000 and with 100,000 earlier logs in
// it (a .log and an .rtf each), in turn (interleaved), and prints the medians, the ratios with their goals
// (at most 1.05 and 1.10: a run must not get slower as the folder fills) and MISS where one is missed,
// and the peak memory of each (from /usr/bin/time, which counts the child alone). The runs' own logs stay,
// as they do in use: clearing them would read the whole folder between runs, and measure a run that
// follows a pass over every name rather than an ordinary start.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

[[noreturn]] void die(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The test HTTP server script, found from this source file unless given.
std::string serverScript() {
    return envOr(
        "NIMBREL_HTTP_SERVER",
        (fs::path(__FILE__).parent_path().parent_path() / "tests" / "support" / "http_server.py").string());
}

// tests/support/http_server.py with the ping file and the check-IP page; ends when its stdin closes.
// With delayMs, every answer is held back that long, as a distant server's would be.
class ScriptedServer {
public:
    explicit ScriptedServer(int delayMs = 0) {
        std::vector<std::string> args{envOr("NIMBREL_PYTHON", "/usr/bin/python3"),
                                      serverScript(),
                                      "--route",
                                      "/changelogs/ping.txt",
                                      "ping",
                                      "--route",
                                      "/",
                                      "<html><body>Current IP Address: 203.0.113.7</body></html>"};
        if (delayMs > 0) {
            routesFile_ = (fs::temp_directory_path() / ("nimbrel-bench-routes-" + std::to_string(getpid()) +
                                                        "-" + std::to_string(delayMs) + ".json"))
                              .string();
            std::FILE* f = std::fopen(routesFile_.c_str(), "w");
            if (!f) die("routes file");
            std::fprintf(
                f,
                "{\"routes\": [{\"path\": \"/changelogs/ping.txt\", \"body\": \"ping\", \"delayMs\": %d},"
                " {\"path\": \"/\", \"body\": \"<html><body>Current IP Address: 203.0.113.7</body></html>\","
                " \"delayMs\": %d}]}\n",
                delayMs, delayMs);
            std::fclose(f);
            args.resize(2);
            args.push_back("--routes");
            args.push_back(routesFile_);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) die("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            errno = rc;
            die("cannot start " + args[0]);
        }
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) throw std::runtime_error("the HTTP server " + serverScript() + " did not start");
    }
    ~ScriptedServer() {
        close(stdin_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        if (!routesFile_.empty()) std::remove(routesFile_.c_str());
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    std::string routesFile_;
};

// A listener that never accepts: the kernel still completes each connection (up to the backlog), so the
// request goes out and no answer ever comes.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 1024) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            die("silent listener");
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A temporary program folder holding a copy of the program.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& program) {
        std::string pattern = (fs::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) die("mkdtemp");
        dir_ = pattern;
        exe_ = (fs::path(dir_) / fs::path(program).filename()).string();
        fs::copy_file(program, exe_);
        fs::create_directory(fs::path(dir_) / "state");
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const std::string& exe() const { return exe_; }
    std::string state() const { return dir_ + "/state"; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // Every run starts with the same Logs folder: empty, or holding only the earlier logs seeded.
    void clearLogs() const {
        std::error_code ignored;
        // The folder itself stays, so that no run pays for making it.
        for (const auto& e : fs::directory_iterator(fs::path(dir_) / "Logs", ignored))
            if (e.path().filename().string().rfind(kSeedPrefix, 0) != 0) fs::remove_all(e.path(), ignored);
    }
    // Fills Logs with count earlier logs, as years of use leave it.
    void seedLogs(int count) {
        fs::create_directories(fs::path(dir_) / "Logs");
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%06d.%s", kSeedPrefix, i / 2, i % 2 ? "rtf" : "log");
            std::FILE* f = std::fopen((fs::path(dir_) / "Logs" / name).c_str(), "wb");
            if (!f) die("seed log");
            std::fputs("an earlier Session Log\r\n", f);
            std::fclose(f);
        }
        seeded_ = count;
    }

private:
    static constexpr const char* kSeedPrefix = "NB-20190101-";
    std::string dir_, exe_;
    int seeded_ = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Run {
    int status = -1;
    double seconds = 0;
    long maxRssKb = 0;
    double cpuSeconds = 0;  // user and system time of the child
};

Run runOnce(const std::string& exe, const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [k, v] : overrides) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    return run;
}

std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> m;
    return m;
}

void reportRuns(benchmark::State& state, const ProgramFolder& folder, std::map<std::string, std::string> env,
                const std::string& sampleName = {}) {
    env["XDG_STATE_HOME"] = folder.state();  // error records stay in the temporary folder
    Run last;
    for (auto _ : state) {
        folder.clearLogs();  // outside the measured time: manual timing counts the child alone
        last = runOnce(folder.exe(), env);
        if (last.status != 0) {
            state.SkipWithError(("the program ended with status " + std::to_string(last.status)).c_str());
            break;
        }
        state.SetIterationTime(last.seconds);
        if (!sampleName.empty()) samples()[sampleName].push_back(last.seconds * 1000);
    }
    state.counters["peak_rss_kB"] = static_cast<double>(last.maxRssKb);
    state.counters["child_cpu_ms"] = last.cpuSeconds * 1000;
}

// The peak resident memory of one run, from /usr/bin/time: a child started from here would also count
// the pages of this process it shares until it loads its program.
long peakKbOfRun(const std::string& exe, const std::map<std::string, std::string>& env,
                 const std::string& out) {
    std::string command;
    for (const auto& [k, v] : env) command += k + "='" + v + "' ";
    command += "/usr/bin/time -f %M -o '" + out + "' '" + exe + "' >/dev/null 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0) return 0;
    long kb = 0;
    if (std::FILE* f = std::fopen(out.c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, f))
            if (line[0] >= '0' && line[0] <= '9') kb = std::atol(line);
        std::fclose(f);
    }
    return kb;
}

// The same run with an empty Logs folder and with 10,000 and 100,000 earlier logs, in turn.
void measureEarlierLogs(const std::string& program, const std::string& vendorUrl, int runs) {
    struct Case {
        int logs;
        double goal;  // at most this many times the empty folder's median; 0: the baseline
        std::unique_ptr<ProgramFolder> folder;
        std::vector<double> ms;
        std::vector<double> peakKb;
    };
    std::vector<Case> cases;
    for (const auto& [logs, goal] : {std::pair{0, 0.0}, std::pair{10000, 1.05}, std::pair{100000, 1.10}}) {
        cases.push_back(Case{logs, goal, std::make_unique<ProgramFolder>(program), {}, {}});
        cases.back().folder->seedLogs(2 * logs);
    }
    auto envOf = [&](const ProgramFolder& f) {
        return std::map<std::string, std::string>{{"NIMBREL_VENDOR_URL", vendorUrl},
                                                  {"NIMBREL_CHECKIP_URL", vendorUrl + "/"},
                                                  {"XDG_STATE_HOME", f.state()}};
    };
    for (auto& c : cases) runOnce(c.folder->exe(), envOf(*c.folder));  // the settings file written once
    for (int i = 0; i < runs; ++i) {
        for (auto& c : cases) {
            const Run r = runOnce(c.folder->exe(), envOf(*c.folder));
            if (r.status == 0) c.ms.push_back(r.seconds * 1000);
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (auto& c : cases) {
            c.peakKb.push_back(static_cast<double>(
                peakKbOfRun(c.folder->exe(), envOf(*c.folder), c.folder->file("peak.txt"))));
        }
    }
    std::printf("\nEarlier logs in the Logs folder (medians of %d interleaved runs; peak memory of 3):\n",
                runs);
    const double base = median(cases.front().ms);
    for (const auto& c : cases) {
        const double m = median(c.ms);
        std::printf("  %6d earlier logs (%6d files): %8.2f ms, peak %6.0f kB", c.logs, 2 * c.logs, m,
                    median(c.peakKb));
        if (c.goal > 0)
            std::printf(", %5.2fx the empty folder (goal <= %.2fx)%s", m / base, c.goal,
                        m / base <= c.goal ? "" : "  MISS");
        std::printf("\n");
    }
}

std::string defaultProgram(const char* self) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(self);
    return (exe.parent_path().parent_path() / "nimbrel-report").string();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string program = argc > 1 ? argv[1] : envOr("NIMBREL_REPORT", defaultProgram(argv[0]));
    if (!fs::is_regular_file(program)) {
        std::fprintf(stderr, "bench_report_process: no program at %s (give its path or set NIMBREL_REPORT)\n",
                     program.c_str());
        return 2;
    }
    const int runs = std::max(1, std::atoi(envOr("NIMBREL_BENCH_RUNS", "50").c_str()));
    try {
        ScriptedServer server;
        SilentListener silent;
        ProgramFolder folder(program);
        const std::string checkIp = server.url() + "/";

        benchmark::RegisterBenchmark(
            "ReportProcess/LocalServer",
            [&](benchmark::State& s) {
                reportRuns(s, folder,
                           {{"NIMBREL_VENDOR_URL", server.url()}, {"NIMBREL_CHECKIP_URL", checkIp}});
            })
            ->Iterations(1)
            ->Repetitions(runs)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            "ReportProcess/SilentVendorServer",
            [&](benchmark::State& s) {
                reportRuns(s, folder,
                           {{"NIMBREL_VENDOR_URL", silent.url()}, {"NIMBREL_CHECKIP_URL", checkIp}});
            })
            ->Iterations(1)
            ->Repetitions(std::max(3, runs / 10))
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

        // One run first, so the settings file exists and the runs measured are ordinary starts.
        const Run warm = runOnce(folder.exe(), {{"NIMBREL_VENDOR_URL", server.url()},
                                                {"NIMBREL_CHECKIP_URL", checkIp},
                                                {"XDG_STATE_HOME", folder.state()}});
        if (warm.status != 0)
            std::fprintf(stderr, "bench_report_process: the first run ended with status %d\n", warm.status);
        benchmark::RunSpecifiedBenchmarks();
        if (envOr("NIMBREL_BENCH_EARLIER_LOGS", "1") != "0") measureEarlierLogs(program, server.url(), runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_process: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
