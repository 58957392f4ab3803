// Redacting the copies of a 1 MB Session Log: finding every personal value and writing the .log and the
// .rtf an e-mail attaches, with placeholders. Measured interleaved with the same copies made without any
// value to hide (the cost of copying the document and writing its forms at all), medians of rounds. The
// JSON of the redacted .log (nimbrel-report --json --redact) is set against the whole log's JSON: its
// cost is the JSON writer's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "compare/log_reader.h"
#include "core/redaction.h"
#include "sessionlog/report_json.h"

namespace {

using namespace nimbrel;

constexpr double kGoalMs = 20.0;
constexpr size_t kLogBytes = 1 << 20;

// A log in the report's shapes, with the workstation's names where a real one has them: rows, paths,
// numbered organisations, error text.
SessionLog bigLog() {
    SessionLog log;
    log.setBold(true);
    log.append(std::string(80, '=') + "\r\nNimbrel Session Log\t\t: Version: 2026.1.0.4\r\n" +
               std::string(80, '=') + "\r\n");
    log.setBold(false);
    for (int section = 0; log.plainText().size() < kLogBytes; ++section) {
        Banner(log, "Section " + std::to_string(section));
        log.append(
            "Computer Name\t\t: ORION-PC\r\nOwner\t\t\t: Jane Doe\r\nIP Address\t\t\t: 10.20.30.40\r\n"
            "Domain\\User\t\t\t: ACME\\Jane\r\nPrograms Path\t\t: C:\\Users\\Jane\\Sage300\\\r\n"
            "Shared Data Path\t\t: \\\\ORION-FS\\Sage300\\Data\\\r\nProcessor Info\t\t: Intel(R) Core(TM) "
            "i7-8700 CPU @ 3.20GHz Family 6, GenuineIntel\r\nTotal Memory\t\t: 8.00 GB\r\n");
        for (int i = 1; i <= 10; ++i)
            log.append(std::to_string(i) +
                       ".\tACMECO (Company Database: Acme Trading Ltd, System Database: ACMSYS)\r\n");
        log.setColour(kRed);
        log.append("Error 5 in frmMain.Form_Activate on ORION-PC for Jane: Access is denied.\r\n");
        log.setColour(0);
    }
    log.setIndent(0);
    return log;
}

const Redaction::OwnWords kOwn{"Nimbrel", "Brindle Works", "support@brindleworks.example"};

Redaction workstation() {
    Redaction r(kOwn);
    r.add(PersonalKind::Computer, "ORION-PC");
    r.add(PersonalKind::User, "Jane");
    r.add(PersonalKind::Domain, "ACME");
    r.add(PersonalKind::Domain, "acme.example");
    r.add(PersonalKind::Address, "10.20.30.40");
    r.add(PersonalKind::Address, "198.51.100.23");
    r.add(PersonalKind::Address, "fe80::a00:27ff:fe4e:66a1");
    r.add(PersonalKind::CompanyId, "ACMECO");
    r.add(PersonalKind::CompanyId, "ACMSYS");
    r.add(PersonalKind::CompanyName, "Acme Trading Ltd");
    r.add(PersonalKind::AccpacUser, "JDOE");
    r.add(PersonalKind::Server, "ORION-FS");
    r.add(PersonalKind::Owner, "Jane Doe");
    r.add(PersonalKind::Organisation, "Acme Holdings");
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double ms(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RedactOneMegabyte(benchmark::State& state) {
    const SessionLog log = bigLog();
    const Redaction none, hide = workstation();
    const ReportFacts facts;
    constexpr int kRounds = 15;
    std::vector<double> plainMs, copiesMs, jsonMs, wholeJsonMs, textMs;
    size_t replaced = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            plainMs.push_back(ms([&] { benchmark::DoNotOptimize(Redact(log, none).rtf.size()); }));
            RedactedCopies copies;
            copiesMs.push_back(ms([&] { copies = Redact(log, hide); }));
            jsonMs.push_back(
                ms([&] { benchmark::DoNotOptimize(ReportJson(ReadSavedLog(copies.log), facts).size()); }));
            wholeJsonMs.push_back(ms(
                [&] { benchmark::DoNotOptimize(ReportJson(ReadSavedLog(log.plainText()), facts).size()); }));
            textMs.push_back(ms([&] { benchmark::DoNotOptimize(hide.apply(log.plainText()).size()); }));
            replaced = hide.matches(log.plainText()).size();
        }
    }
    const double plain = median(plainMs), copies = median(copiesMs), json = median(jsonMs),
                 text = median(textMs), wholeJson = median(wholeJsonMs);
    std::printf(
        "A %.2f MB log, %zu values replaced, %d rounds interleaved, medians:\n"
        "  copies without values to hide (.log, .rtf): %7.2f ms\n"
        "  redacted copies (.log, .rtf):                %7.2f ms  (%.2f x the copies without)\n"
        "  ... of which finding and replacing in the text: %4.2f ms\n"
        "  the JSON of the whole log:                     %7.2f ms\n"
        "  the JSON of the redacted .log:                 %7.2f ms  (%.2f x the whole log's)\n"
        "  goal: redacted .log and .rtf <= %.0f ms %s; the redacted JSON <= 1.10 x the whole log's %s\n",
        static_cast<double>(log.plainText().size()) / (1 << 20), replaced, kRounds, plain, copies,
        copies / plain, text, wholeJson, json, json / wholeJson, kGoalMs,
        copies <= kGoalMs ? "(met)" : "MISS", json <= 1.10 * wholeJson ? "(met)" : "MISS");
    state.counters["redacted_ms"] = copies;
    state.counters["plain_ms"] = plain;
    state.counters["json_ms"] = json;
}
BENCHMARK(BM_RedactOneMegabyte)->Iterations(1)->Unit(benchmark::kMillisecond);

// An old map at its cap: as many values as a map carries, each as long as a value may be. What a run
// then costs (reading the map, finding the values, writing the copies and the next map) against the
// same run without a map; the next map stays at the cap.
std::string mapAtCap() {
    std::string map = "What the placeholders of NB-1.log stand for.\r\n";
    for (size_t i = 1; i <= Redaction::kMaxEntries; ++i) {
        std::string value = "Old Company " + std::to_string(i) + " ";
        value.resize(Redaction::kMaxValueBytes - 16, 'x');
        map += "organisation-" + std::to_string(i) + "\t" + value + "\r\n";
    }
    return map;
}

void BM_RunWithAnOldMapAtItsCap(benchmark::State& state) {
    const SessionLog log = bigLog();
    const std::string oldMap = mapAtCap();
    constexpr int kRounds = 15;
    std::vector<double> withoutMs, withMs;
    size_t nextMap = 0, entries = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            withoutMs.push_back(ms([&] {
                Redaction r = workstation();
                r.addByPlace(log.plainText());
                benchmark::DoNotOptimize(Redact(log, r).rtf.size());
                benchmark::DoNotOptimize(r.mapText("NB-2.log").size());
            }));
            withMs.push_back(ms([&] {
                Redaction r(kOwn);
                r.seed(oldMap);
                Redaction values = workstation();
                for (const auto& e : values.entries()) r.add(e.kind, e.value);
                r.addByPlace(log.plainText());
                benchmark::DoNotOptimize(Redact(log, r).rtf.size());
                const std::string next = r.mapText("NB-2.log");
                nextMap = next.size();
                entries = r.entries().size();
            }));
        }
    }
    const double without = median(withoutMs), with = median(withMs);
    std::printf(
        "A run on a %.2f MB log, %d rounds interleaved, medians:\n"
        "  without a map:                               %7.2f ms\n"
        "  with an old map at its cap (%zu bytes, %zu entries): %7.2f ms  (%.2f x)\n"
        "  the next map: %zu bytes (cap %llu) %s\n",
        static_cast<double>(log.plainText().size()) / (1 << 20), kRounds, without, oldMap.size(),
        Redaction::kMaxEntries, with, with / without, nextMap,
        static_cast<unsigned long long>(Redaction::kMapCapBytes),
        nextMap <= Redaction::kMapCapBytes ? "(met)" : "MISS");
    state.counters["with_map_ms"] = with;
    state.counters["without_map_ms"] = without;
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_RunWithAnOldMapAtItsCap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
