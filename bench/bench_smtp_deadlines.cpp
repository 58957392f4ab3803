// The deadlines of an e-mail send against servers that stop answering, on 127.0.0.1: how long a send takes
// when the server stalls at each stage of the dialogue, against the deadline that should end it, and the
// longest stretch in which the caller was not pumped (its window served no events).
//
// StalledSend: the SMTP client in this process, with a 1 s connect and a 2 s whole-send deadline. Each round
// sends once to a server that answers (the baseline) and once to a server stalled at each stage, in turn:
// no greeting (connect deadline), no answer to EHLO (connect deadline), none to RCPT (whole send), none to
// the end of the message after 354 (whole send). NIMBREL_BENCH_RUNS rounds (default 5); medians and maxima.
//
// ReportStalled: the whole nimbrel-report process with AutoSend=1 and the program's own deadlines (5 s
// connect, 60 s whole send), against a server that never answers the end of the message, beside the same
// run against a server that answers; one round each unless NIMBREL_BENCH_REPORT_RUNS says more.
//
// Goals: a stalled send ends within its deadline plus 100 ms, every time (the report: 60 s plus the answered
// run's time plus 500 ms); the longest stretch without a pump is at most 50 ms in the median send (its
// maximum is printed too: on a loaded machine the scheduler alone can add tens of milliseconds). A line ends
// in MISS where a goal is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/smtp_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using nimbrel::test::SmtpServer;
using Stall = SmtpServer::Stall;

int envCount(const char* name, int fallback) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maximum(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

constexpr long kConnectMs = 1000, kTotalMs = 2000;
constexpr double kSlackMs = 100, kPumpGoalMs = 50;

struct Stage {
    const char* name;
    double deadlineMs;  // 0: the baseline, which is answered
    bool silent;        // a listener that never greets, else the SMTP server stalled at `stall`
    Stall stall;
    std::vector<double> took, gaps;
    int unexpected = 0;  // sends that ended otherwise than the stage should
};

void BM_StalledSend(benchmark::State& state) {
    const int rounds = envCount("NIMBREL_BENCH_RUNS", 5);
    std::vector<Stage> stages{{"Answered (baseline)", 0, false, Stall::None, {}, {}},
                              {"No greeting", kConnectMs, true, Stall::None, {}, {}},
                              {"No answer to EHLO", kConnectMs, false, Stall::Ehlo, {}, {}},
                              {"No answer to RCPT", kTotalMs, false, Stall::Rcpt, {}, {}},
                              {"No answer to the end of the message", kTotalMs, false, Stall::Dot, {}, {}}};

    nimbrel::test::TempDir dir;
    std::string log;
    while (log.size() < 64 * 1024) log += "Physical Memory Available\t: 4,294,967,296 bytes (4.00 GB)\r\n";
    nimbrel::test::writeFile(dir.file("NB-x.log"), log);
    platform::CurlMail mail(kConnectMs, kTotalMs);
    mail.setNetrcFile(dir.file(".netrc"));
    const platform::MailMessage message{"Brindle Works <support@brindleworks.example>",
                                        "Brindle Works Nimbrel Log - x",
                                        log,
                                        {dir.file("NB-x.log")}};

    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (Stage& stage : stages) {
                // A fresh server each time: a stalled one holds its connection.
                std::unique_ptr<SmtpServer> smtp;
                std::unique_ptr<nimbrel::test::SilentServer> silent;
                platform::MailServer to;
                if (stage.silent) {
                    silent = std::make_unique<nimbrel::test::SilentServer>();
                    to.url = "smtp://127.0.0.1:" + std::to_string(silent->port());
                } else {
                    smtp = std::make_unique<SmtpServer>(
                        SmtpServer::Options{.stall = stage.stall, .holdSeconds = 60});
                    to.url = smtp->url();
                }
                to.from = "tester@localhost";
                Clock::time_point last = Clock::now();
                double gap = 0;
                platform::MailOptions options;
                options.pump = [&] {
                    const auto now = Clock::now();
                    gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
                    last = now;
                };
                const auto begin = Clock::now();
                last = begin;
                const auto result = mail.send(to, message, options);
                stage.took.push_back(msSince(begin));
                gap = std::max(gap, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
                stage.gaps.push_back(gap);
                const bool expected =
                    stage.deadlineMs == 0 ? result.sent() : result.failure == platform::MailFailure::TimedOut;
                stage.unexpected += !expected;
            }
        }
    }

    std::printf("\nStalled SMTP sends, %d rounds, deadlines %ld ms to connect and %ld ms in all\n", rounds,
                kConnectMs, kTotalMs);
    std::printf("%-38s %9s %10s %9s %8s %22s\n", "stage", "deadline", "median ms", "max ms", "max/dl",
                "longest gap med / max");
    bool missed = false;
    for (const Stage& s : stages) {
        const double med = median(s.took), top = maximum(s.took), gap = median(s.gaps),
                     worst = maximum(s.gaps);
        const bool miss =
            (s.deadlineMs > 0 && top > s.deadlineMs + kSlackMs) || gap > kPumpGoalMs || s.unexpected;
        missed |= miss;
        char deadline[16] = "-", ratio[16] = "-";
        if (s.deadlineMs > 0) {
            std::snprintf(deadline, sizeof deadline, "%.0f", s.deadlineMs);
            std::snprintf(ratio, sizeof ratio, "%.3f", top / s.deadlineMs);
        }
        std::printf("%-38s %9s %10.1f %9.1f %8s %11.1f / %5.1f ms%s%s\n", s.name, deadline, med, top, ratio,
                    gap, worst, s.unexpected ? "  (unexpected outcome)" : "", miss ? "  MISS" : "");
        state.counters[std::string(s.name).substr(0, 12) + " med ms"] = med;
    }
    std::printf(
        "goal: each stalled send ends within its deadline + %.0f ms; the longest stretch without a pump at "
        "most %.0f ms (median)%s\n\n",
        kSlackMs, kPumpGoalMs, missed ? "  MISS" : "");
}
BENCHMARK(BM_StalledSend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportStalled(benchmark::State& state) {
    const int rounds = envCount("NIMBREL_BENCH_REPORT_RUNS", 1);
    constexpr double kReportDeadlineMs = 60000, kReportSlackMs = 500;
    std::vector<double> answered, stalled;
    int unexpected = 0;
    auto run = [&](Stall stall, std::vector<double>& into) {
        SmtpServer server(
            SmtpServer::Options{.rawOnly = stall == Stall::None, .stall = stall, .holdSeconds = 200});
        nimbrel::test::TempDir dir;
        const std::string exe = nimbrel::test::installProgram("nimbrel-report", dir.path());
        nimbrel::test::writeFile(dir.file("Nimbrel.ini"),
                                 "[General]\r\nAutoSend=1\r\n[Mail]\r\nSmtpUrl=" + server.url() + "\r\n");
        const auto begin = Clock::now();
        const auto r = nimbrel::test::runProcess(
            exe, {}, {{"NIMBREL_VENDOR_URL", "http://127.0.0.1:9"}, {"HOME", dir.path()}});
        into.push_back(msSince(begin));
        const bool ok = stall == Stall::None
                            ? r.exitCode == 0 && r.err.find("Email sent!") != std::string::npos
                            : r.err.find("did not answer in time") != std::string::npos;
        if (!ok) {
            ++unexpected;
            std::printf("unexpected outcome: %s\n", r.err.c_str());
        }
    };
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            run(Stall::None, answered);
            run(Stall::Dot, stalled);
        }
    }
    const double base = median(answered), top = maximum(stalled);
    const bool miss = top > kReportDeadlineMs + base + kReportSlackMs || unexpected;
    std::printf(
        "\nnimbrel-report, AutoSend=1, %d round(s): answered %.0f ms (median); stalled after the message "
        "%.0f ms (max), that is %.0f ms beyond the answered run against a deadline of %.0f ms%s\n",
        rounds, base, top, top - base, kReportDeadlineMs, miss ? "  MISS" : "");
    std::printf("goal: the stalled run ends within %.0f ms + the answered run + %.0f ms%s\n\n",
                kReportDeadlineMs, kReportSlackMs, miss ? "  MISS" : "");
    state.counters["answered ms"] = base;
    state.counters["stalled ms"] = top;
}
BENCHMARK(BM_ReportStalled)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
