// Whole processes against their floors, side by side in one run: every round runs each program once, in
// an order that moves by one place each round, so that a machine busy for a while weighs on all of them
// alike. The summary gives each pair's ratio of medians with its goal, and MISS where it misses.
//
//   bench_process_pairs [RUNS]        (default NIMBREL_BENCH_RUNS, else 40)
//
// The pairs:
//   nimbrel-report against bench/floor_report (the same reads, two loopback GETs at once, two fsync'd
//     saves), wall and CPU, against a local server and one that answers each request after 100 ms;
//     and the report's peak memory against its goal. NIMBREL_REPORT names the report (default: beside
//     this benchmark's folder), NIMBREL_REPORT_ALT further ones separated by ':' (a build with the other
//     libcurl, an earlier version), run beside the first. Each says which libcurl it loads.
//   nimbrel (AutoClose=1, SplashScreen=0, offscreen) against bench/floor_qt_window (a bare window that
//     shows the log the program saved, paints once, saves it with fsync and exits), start to exit; and
//     the program with NIMBREL_BENCH_DESKTOP_LOGS (default 100,000; 0: not run) earlier pairs of logs in
//     its Logs folder against none. NIMBREL_DESKTOP_ALT another desktop program beside it, in both.
//   nimbrel-report.exe under Wine against bench/floor_wine_hello.exe, where NIMBREL_WINE_REPORT names
//     the .exe and wine is there (a private prefix unless WINEPREFIX is set); NIMBREL_WINE_REPORT_ALT
//     another .exe beside it. Each says how many DLLs it loads in one run.
// The programs run from copies in temporary program folders on tmpfs (/dev/shm) where it is there
// (NIMBREL_BENCH_DIR overrides), with their output discarded.
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statfs.h>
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
using Env = std::map<std::string, std::string>;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

[[noreturn]] void die(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

fs::path selfFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Where the program folders go: tmpfs, so that the saves' fsync costs what it costs on a RAM disk.
fs::path benchRoot() {
    if (const char* d = std::getenv("NIMBREL_BENCH_DIR"); d && *d) return d;
    struct statfs s {};
    constexpr long kTmpfsMagic = 0x01021994;
    if (statfs("/dev/shm", &s) == 0 && static_cast<long>(s.f_type) == kTmpfsMagic &&
        access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::vector<std::string> environment(const Env& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [k, v] : overrides) env.push_back(k + "=" + v);
    return env;
}

// tests/support/http_server.py with the ping file and the check-IP page, each answer held back delayMs.
class ScriptedServer {
public:
    explicit ScriptedServer(int delayMs) {
        const std::string script =
            envOr("NIMBREL_HTTP_SERVER",
                  (fs::path(NIMBREL_SOURCE_DIR) / "tests" / "support" / "http_server.py").string());
        routes_ = (fs::temp_directory_path() / ("nimbrel-pairs-routes-" + std::to_string(getpid()) + "-" +
                                                std::to_string(delayMs) + ".json"))
                      .string();
        std::FILE* f = std::fopen(routes_.c_str(), "w");
        if (!f) die("routes file");
        std::fprintf(
            f,
            "{\"routes\": [{\"path\": \"/changelogs/ping.txt\", \"body\": \"ping\", \"delayMs\": %d},"
            " {\"path\": \"/\", \"body\": \"<html><body>Current IP Address: 203.0.113.7</body></html>\","
            " \"delayMs\": %d}]}\n",
            delayMs, delayMs);
        std::fclose(f);
        std::vector<std::string> args{envOr("NIMBREL_PYTHON", "/usr/bin/python3"), script, "--routes",
                                      routes_};
        auto argv = pointers(args);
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
        if (port_ <= 0) throw std::runtime_error("the HTTP server " + script + " did not start");
    }
    ~ScriptedServer() {
        close(stdin_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::remove(routes_.c_str());
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, port_ = 0;
    std::string routes_;
};

struct Sample {
    double wallMs = 0, cpuMs = 0, rssKb = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One program in a temporary program folder of its own, run with the same settings each time.
class Case {
public:
    Case(std::string name, const fs::path& program, Env env, std::vector<std::string> launcher = {})
        : name_(std::move(name)), env_(std::move(env)), launcher_(std::move(launcher)) {
        std::string pattern = (benchRoot() / "nimbrel-pairs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) die("mkdtemp");
        dir_ = pattern;
        exe_ = dir_ / program.filename();
        fs::copy_file(program, exe_);
        fs::create_directory(dir_ / "state");
        env_["XDG_STATE_HOME"] = (dir_ / "state").string();
    }
    ~Case() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const std::string& name() const { return name_; }
    const fs::path& exe() const { return exe_; }
    const fs::path& dir() const { return dir_; }
    // Fills Logs with count earlier pairs, as years of use leave it; the folder is then kept from run to
    // run, and the runs' own pairs gather in it as they do in use.
    void seedLogs(int count) {
        fs::create_directories(dir_ / "Logs");
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "NB-%04d%02d%02d-%06d", 2000 + i / 20000, 1 + i / 2000 % 10,
                          1 + i / 100 % 20, i % 100);
            for (const char* ext : {".log", ".rtf"}) {
                std::FILE* f = std::fopen((dir_ / "Logs" / (std::string(name) + ext)).c_str(), "wb");
                if (!f) die("seed");
                std::fputs("an earlier Session Log\r\n", f);
                std::fclose(f);
            }
        }
        keepLogs_ = true;
    }
    void writeFile(const std::string& file, const std::string& text) const {
        std::FILE* f = std::fopen((dir_ / file).c_str(), "wb");
        if (!f) die(file);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    // Runs the program once; the Logs folder is emptied first, outside the time measured.
    Sample run(bool keep = true) {
        std::error_code ignored;
        if (!keepLogs_) fs::remove_all(dir_ / "Logs", ignored);
        std::vector<std::string> args = launcher_;
        args.push_back(exe_.string());
        auto argv = pointers(args);
        auto envStrings = environment(env_);
        auto envp = pointers(envStrings);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        pid_t pid = -1;
        const auto start = std::chrono::steady_clock::now();
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            errno = rc;
            die("cannot start " + args[0]);
        }
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        Sample s;
        s.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + t.tv_usec / 1000.0; };
        s.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
        s.rssKb = static_cast<double>(usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(name_ + " ended with status " + std::to_string(status));
        if (keep) samples_.push_back(s);
        return s;
    }
    double medianOf(double Sample::*field) const {
        std::vector<double> v;
        for (const auto& s : samples_) v.push_back(s.*field);
        return median(v);
    }
    size_t runs() const { return samples_.size(); }

private:
    std::string name_;
    fs::path dir_, exe_;
    Env env_;
    std::vector<std::string> launcher_;
    std::vector<Sample> samples_;
    bool keepLogs_ = false;
};

// Whether a program names a dynamic loader (PT_INTERP): a static or static-pie one has none, and
// LD_TRACE_LOADED_OBJECTS would run it instead of listing anything.
bool hasInterpreter(const fs::path& program) {
    std::FILE* f = std::fopen(program.c_str(), "rb");
    if (!f) return false;
    Elf64_Ehdr header{};
    bool found = false;
    if (std::fread(&header, sizeof header, 1, f) == 1 && header.e_ident[EI_CLASS] == ELFCLASS64) {
        for (int i = 0; i < header.e_phnum && !found; ++i) {
            Elf64_Phdr ph{};
            if (std::fseek(f, static_cast<long>(header.e_phoff + i * header.e_phentsize), SEEK_SET) != 0 ||
                std::fread(&ph, sizeof ph, 1, f) != 1)
                break;
            found = ph.p_type == PT_INTERP;
        }
    }
    std::fclose(f);
    return found;
}

// The newest .log a program saved in its folder's Logs.
fs::path newestLog(const Case& c) {
    fs::path newest;
    for (const auto& e : fs::directory_iterator(c.dir() / "Logs"))
        if (e.path().extension() == ".log" && (newest.empty() || e.path().filename() > newest.filename()))
            newest = e.path();
    return newest;
}

// Which libcurl a program loads, as the dynamic loader lists it: "lean static libcurl" when none.
std::string libcurlOf(const fs::path& program, int* libraries) {
    if (!hasInterpreter(program)) {
        *libraries = 0;
        return "statically linked, lean static libcurl";
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) die("pipe");
    std::vector<std::string> args{program.string()};
    auto argv = pointers(args);
    auto envStrings = environment({{"LD_TRACE_LOADED_OBJECTS", "1"}});
    auto envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    *libraries = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const size_t at = text.find("libcurl");
    if (at == std::string::npos) return "lean static libcurl (no shared libcurl loaded)";
    return "the system's shared " + text.substr(at, text.find_first_of(" \t\n", at) - at);
}

// How many DLLs a program loads under Wine in one run, from Wine's traces of its loader and of process
// creation: the loads of the program's own threads, not those of the wine launcher before it nor of a
// process started for it (an RPC or WMI server).
int wineDlls(const fs::path& program, const Env& env) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) die("pipe");
    std::vector<std::string> args{"wine", program.string()};
    auto argv = pointers(args);
    Env traced = env;
    traced["WINEDEBUG"] = "+loaddll,+process";
    auto envStrings = environment(traced);
    auto envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; rc == 0 && (n = read(err[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(err[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    // Each line starts with the thread's id: "0384:trace:loaddll:build_module Loaded L"...".
    const std::string self = program.filename().string() + "\" at ";
    std::string launcher;
    std::vector<std::string> others;  // first threads of processes started after the program
    std::vector<std::string> names;
    bool started = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::string tid = line.substr(0, line.find(':'));
        if (line.find("NtCreateUserProcess") != std::string::npos &&
            line.find(" tid ") != std::string::npos) {
            if (started) others.push_back(line.substr(line.find(" tid ") + 5, 4));
            continue;
        }
        const size_t loaded = line.find("Loaded L\"");
        if (loaded == std::string::npos) continue;
        if (!started) {
            if (line.find(self) == std::string::npos) {
                launcher = tid;
                continue;
            }
            started = true;
            continue;  // the program itself
        }
        if (tid == launcher || std::find(others.begin(), others.end(), tid) != others.end()) continue;
        std::string name = line.substr(loaded + 9, line.find('"', loaded + 9) - loaded - 9);
        name = name.substr(name.find_last_of('\\') + 1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return static_cast<int>(names.size());
}

struct Pair {
    std::string what;
    Case* subject;
    Case* floor;  // nullptr: an absolute goal on the subject alone
    double Sample::*field;
    double goal;       // the ratio (or, without a floor, the figure) must not exceed this
    const char* unit;  // of the figures
};

int misses = 0;

void printPair(const Pair& p) {
    const double a = p.subject->medianOf(p.field);
    if (!p.floor) {
        const bool miss = a > p.goal;
        misses += miss;
        std::printf("  %-58s %9.2f %-5s            goal <= %-6.2f %s\n", p.what.c_str(), a, p.unit, p.goal,
                    miss ? "MISS" : "ok");
        return;
    }
    const double b = p.floor->medianOf(p.field);
    const double ratio = b > 0 ? a / b : 0;
    const bool miss = !(ratio <= p.goal);
    misses += miss;
    std::printf("  %-58s %9.2f / %9.2f %-3s = %5.2fx  goal <= %.2fx %s\n", p.what.c_str(), a, b, p.unit,
                ratio, p.goal, miss ? "MISS" : "ok");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows as it comes, also into a file
    const int runs = std::max(1, std::atoi(argc > 1 ? argv[1] : envOr("NIMBREL_BENCH_RUNS", "40").c_str()));
    const fs::path here = selfFolder();
    const fs::path build = here.parent_path();
    try {
        std::printf("bench_process_pairs: %d interleaved rounds, program folders in %s\n", runs,
                    benchRoot().c_str());
        ScriptedServer loopback(0), slow(100);
        auto urls = [](const ScriptedServer& s) {
            return Env{{"NIMBREL_VENDOR_URL", s.url()}, {"NIMBREL_CHECKIP_URL", s.url() + "/"}};
        };
        std::vector<std::unique_ptr<Case>> cases;
        std::vector<Pair> pairs;
        auto add = [&](std::string name, const fs::path& program, Env env,
                       std::vector<std::string> launcher = {}) {
            cases.push_back(
                std::make_unique<Case>(std::move(name), program, std::move(env), std::move(launcher)));
            return cases.back().get();
        };

        const fs::path floorReport = here / "floor_report";
        Case* floorLoop = add("floor_report, loopback", floorReport, urls(loopback));
        Case* floorSlow = add("floor_report, 100 ms server", floorReport, urls(slow));
        std::vector<std::pair<std::string, fs::path>> reports{
            {"", envOr("NIMBREL_REPORT", (build / "nimbrel-report").string())}};
        // Further reports to run beside the first, separated by ':' (builds with another libcurl, an
        // earlier version).
        std::string alts = envOr("NIMBREL_REPORT_ALT", "");
        for (int n = 1; !alts.empty(); ++n) {
            const size_t colon = alts.find(':');
            reports.push_back({" (alt " + std::to_string(n) + ")", alts.substr(0, colon)});
            alts = colon == std::string::npos ? "" : alts.substr(colon + 1);
        }
        for (const auto& [suffix, program] : reports) {
            if (!fs::is_regular_file(program))
                throw std::runtime_error("no nimbrel-report at " + program.string());
            int libraries = 0;
            const std::string curl = libcurlOf(program, &libraries);
            std::printf("nimbrel-report%s: %s, %d shared libraries: %s\n", suffix.c_str(), program.c_str(),
                        libraries, curl.c_str());
            Case* loop = add("nimbrel-report" + suffix + ", loopback", program, urls(loopback));
            Case* slowRun = add("nimbrel-report" + suffix + ", 100 ms server", program, urls(slow));
            const std::string tag = "report" + suffix + " / floor";
            pairs.push_back({tag + ", wall, loopback", loop, floorLoop, &Sample::wallMs, 1.6, "ms"});
            pairs.push_back({tag + ", CPU, loopback", loop, floorLoop, &Sample::cpuMs, 2.5, "ms"});
            pairs.push_back({tag + ", wall, 100 ms server", slowRun, floorSlow, &Sample::wallMs, 1.10, "ms"});
            // Both answers are waited for at once: a distant server costs one wait, not two.
            pairs.push_back(
                {"report" + suffix + ", wall, 100 ms server", slowRun, nullptr, &Sample::wallMs, 125, "ms"});
            pairs.push_back({"report" + suffix + " peak memory", loop, nullptr, &Sample::rssKb, 5120, "kB"});
        }

        // The desktop program against a bare window that shows the same saved log, paints once, saves it
        // and exits; and the same program with years of earlier logs in its Logs folder against none.
        const fs::path desktop = build / "nimbrel", bareQt = here / "floor_qt_window";
        Case* floorQt = nullptr;
        Case* firstDesktop = nullptr;
        if (fs::is_regular_file(desktop) && fs::is_regular_file(bareQt)) {
            Env env = urls(loopback);
            env["QT_QPA_PLATFORM"] = "offscreen";
            floorQt = add("floor_qt_window, offscreen", bareQt, {{"QT_QPA_PLATFORM", "offscreen"}});
            floorQt->writeFile("saved.log", "a Session Log\r\n");  // the desktop's own, once it saved one
            const int earlier = std::atoi(envOr("NIMBREL_BENCH_DESKTOP_LOGS", "100000").c_str());
            std::vector<std::pair<std::string, fs::path>> desktops{{"", desktop}};
            if (const char* alt = std::getenv("NIMBREL_DESKTOP_ALT"); alt && *alt)
                desktops.push_back({" (alt)", alt});
            for (const auto& [suffix, program] : desktops) {
                if (!fs::is_regular_file(program))
                    throw std::runtime_error("no desktop program at " + program.string());
                const std::string ini = "[General]\r\nSplashScreen=0\r\nAutoClose=1\r\n";
                Case* d = add("nimbrel" + suffix + ", AutoClose, offscreen", program, env);
                d->writeFile("Nimbrel.ini", ini);
                if (!firstDesktop) firstDesktop = d;
                const std::string tag = "desktop" + suffix;
                pairs.push_back(
                    {tag + " start to exit / floor window, wall", d, floorQt, &Sample::wallMs, 1.25, "ms"});
                pairs.push_back(
                    {tag + " start to exit / floor window, CPU", d, floorQt, &Sample::cpuMs, 1.25, "ms"});
                if (earlier > 0) {
                    Case* many = add("nimbrel" + suffix + ", " + std::to_string(earlier) + " earlier logs",
                                     program, env);
                    many->writeFile("Nimbrel.ini", ini);
                    many->seedLogs(earlier);
                    pairs.push_back({tag + " with " + std::to_string(earlier) + " earlier logs / none, wall",
                                     many, d, &Sample::wallMs, 1.10, "ms"});
                }
            }
        } else {
            std::printf("desktop pair: not run (%s or %s missing)\n", desktop.c_str(), bareQt.c_str());
        }

        // Wine: one server for all the runs, so that none of them pays its start.
        const std::string wineReport = envOr("NIMBREL_WINE_REPORT", "");
        const fs::path wineFloor = here / "floor_wine_hello.exe";
        std::string winePrefix;
        if (!wineReport.empty() && fs::is_regular_file(wineReport) && fs::is_regular_file(wineFloor)) {
            winePrefix =
                envOr("WINEPREFIX", (fs::temp_directory_path() / "nimbrel-bench-wineprefix").string());
            setenv("WINEPREFIX", winePrefix.c_str(), 1);
            setenv("WINEDEBUG", "-all", 1);
            // A server that stays for the whole run (after the one wineboot leaves has gone).
            // (A server that is persistent already is left as it is.)
            if (std::system(
                    "wineboot -i >/dev/null 2>&1; timeout 10 wineserver -w; wineserver -p >/dev/null 2>&1; "
                    "wine cmd /c exit >/dev/null 2>&1") != 0)
                throw std::runtime_error("wine does not start in " + winePrefix);
            Case* w = add("nimbrel-report.exe under Wine", wineReport, urls(loopback), {"wine"});
            Case* h = add("floor_wine_hello.exe under Wine", wineFloor, {}, {"wine"});
            std::printf(
                "under Wine, DLLs loaded in one run: nimbrel-report.exe %d, floor_wine_hello.exe %d\n",
                wineDlls(w->exe(), urls(loopback)), wineDlls(h->exe(), {}));
            pairs.push_back({"report.exe / hello, under Wine, wall", w, h, &Sample::wallMs, 1.25, "ms"});
            if (const std::string alt = envOr("NIMBREL_WINE_REPORT_ALT", ""); !alt.empty()) {
                Case* a = add("nimbrel-report.exe (alt) under Wine", alt, urls(loopback), {"wine"});
                std::printf("under Wine, DLLs loaded in one run: nimbrel-report.exe (alt) %d\n",
                            wineDlls(a->exe(), urls(loopback)));
                pairs.push_back(
                    {"report.exe (alt) / hello, under Wine, wall", a, h, &Sample::wallMs, 1.25, "ms"});
            }
        } else {
            std::printf("Wine pair: not run (set NIMBREL_WINE_REPORT to nimbrel-report.exe; needs %s)\n",
                        wineFloor.c_str());
        }

        for (auto& c : cases) c->run(false);  // settings files made, caches warm
        if (floorQt && firstDesktop) {
            // The floor shows and saves the very log the desktop program saved.
            fs::copy_file(newestLog(*firstDesktop), floorQt->dir() / "saved.log",
                          fs::copy_options::overwrite_existing);
            floorQt->run(false);
        }
        for (int r = 0; r < runs; ++r)
            for (size_t i = 0; i < cases.size(); ++i)
                cases[(i + static_cast<size_t>(r)) % cases.size()]->run();

        std::printf("\nMedians of %d runs each:\n", runs);
        for (const auto& c : cases)
            std::printf("  %-44s wall %8.2f ms  CPU %8.2f ms  peak %7.0f kB\n", c->name().c_str(),
                        c->medianOf(&Sample::wallMs), c->medianOf(&Sample::cpuMs),
                        c->medianOf(&Sample::rssKb));
        std::printf("\nSide by side (ratios of the medians) and goals:\n");
        for (const auto& p : pairs) printPair(p);
        std::printf("%d of %zu goals missed\n", misses, pairs.size());
        if (!winePrefix.empty()) (void)std::system("wineserver -k >/dev/null 2>&1");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_process_pairs: %s\n", e.what());
        return 1;
    }
    return 0;
}
