#include "sessionlog/report_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/app.h"

namespace nimbrel {

namespace {

using Json = nlohmann::ordered_json;

const char* kindName(RowKind k) {
    switch (k) {
        case RowKind::Detail:
            return "detail";
        case RowKind::Numbered:
            return "numbered";
        case RowKind::Heading:
            return "heading";
        case RowKind::Text:
            return "text";
        case RowKind::Notice:
            return "notice";
    }
    return "text";
}

// A timer's text, "01:02:03 (hh:mm:ss)" or "01:02:03.045 (hh:mm:ss)", as whole milliseconds; nothing
// for any other text.
std::optional<long long> timerMilliseconds(std::string_view v) {
    constexpr std::string_view kUnit = " (hh:mm:ss)";
    if (!v.ends_with(kUnit)) return std::nullopt;
    v.remove_suffix(kUnit.size());
    auto number = [&](size_t digits, long long& out) {
        if (v.size() < digits) return false;
        out = 0;
        for (size_t i = 0; i < digits; ++i) {
            if (v[i] < '0' || v[i] > '9') return false;
            out = out * 10 + (v[i] - '0');
        }
        v.remove_prefix(digits);
        return true;
    };
    auto separator = [&](char c) {
        if (v.empty() || v.front() != c) return false;
        v.remove_prefix(1);
        return true;
    };
    long long h = 0, m = 0, s = 0, ms = 0;
    if (!number(2, h) || !separator(':') || !number(2, m) || !separator(':') || !number(2, s))
        return std::nullopt;
    if (separator('.') && !number(3, ms)) return std::nullopt;
    if (!v.empty() || m > 59 || s > 59) return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// Whole seconds stay an integer; a timer with milliseconds keeps its fraction.
Json seconds(long long milliseconds) {
    if (milliseconds % 1000 == 0) return milliseconds / 1000;
    return static_cast<double>(milliseconds) / 1000.0;
}

std::optional<long long> percent(const std::string& v) {
    if (v.size() < 2 || v.back() != '%' || v.size() > 4) return std::nullopt;
    long long n = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return std::nullopt;
        n = n * 10 + (v[i] - '0');
    }
    return n;
}

const ReportFacts::Figures* figuresOf(const ReportFacts& f, const std::string& group) {
    const std::optional<ReportFacts::Figures>* which = group == "Physical Memory"   ? &f.physical
                                                       : group == "Virtual Memory"  ? &f.virtualMemory
                                                       : group == "Pagefile Memory" ? &f.pagefile
                                                                                    : nullptr;
    return which && *which ? &**which : nullptr;
}

Json rowJson(const std::string& section, const ReportRow& r, const ReportFacts& facts) {
    Json row;
    row["kind"] = kindName(r.kind);
    if (!r.group.empty()) row["group"] = r.group;
    if (r.kind == RowKind::Detail || r.kind == RowKind::Numbered) row["label"] = r.label;
    row["value"] = r.value;
    if (r.kind != RowKind::Detail) return row;
    if (r.value == "Yes" || r.value == "No") row["flag"] = r.value == "Yes";
    if (auto ms = timerMilliseconds(r.value)) row["seconds"] = seconds(*ms);
    if (section == "Memory Details") {
        if (const auto* fig = figuresOf(facts, r.group)) {
            if (r.label == "Total Memory") row["bytes"] = fig->totalBytes;
            if (r.label == "Available Memory") row["bytes"] = fig->availableBytes;
        }
        if (r.label == "Memory Load") {
            if (facts.memoryLoadPercent)
                row["percent"] = *facts.memoryLoadPercent;
            else if (auto p = percent(r.value))
                row["percent"] = *p;
        }
    }
    if (section == SavedLog::kHeaderSection && r.label == "Session Date" && facts.sessionDate)
        row["iso"] = IsoDateTime(*facts.sessionDate);
    return row;
}

Json figuresJson(const std::optional<ReportFacts::Figures>& f) {
    if (!f) return nullptr;
    return Json{{"totalBytes", f->totalBytes}, {"availableBytes", f->availableBytes}};
}

}  // namespace

std::string IsoDateTime(const platform::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

ReportFacts RunFacts(const App& app) {
    ReportFacts f;
    f.version = App::fullVersion();
    f.logSaved = app.run.logSaved;
    if (app.run.logSaved) f.logStamp = app.run.logStamp;
    f.sessionDate = app.run.sessionDate;
    if (app.memory) {
        auto figures = [&](MemoryType kind) -> std::optional<ReportFacts::Figures> {
            const auto total = app.memory->Total(kind), available = app.memory->Available(kind);
            if (!total || !available) return std::nullopt;
            return ReportFacts::Figures{*total, *available};
        };
        f.physical = figures(MemoryType::Physical);
        f.pagefile = figures(MemoryType::PageFile);
        f.virtualMemory = figures(MemoryType::Virtual);
        f.memoryLoadPercent = app.memory->Load();
    }
    return f;
}

std::string ReportJson(const SavedLog& log, const ReportFacts& facts) {
    Json doc;
    doc["format"] = kReportJsonFormat;
    // The program that wrote the document; a run that wrote no log (noprocessing) has it too.
    doc["program"] = Json{{"name", App::productName()}, {"version", facts.version}};
    doc["logVersion"] = log.version;
    doc["logStamp"] = facts.logStamp.empty() ? Json(nullptr) : Json(facts.logStamp);
    doc["logSaved"] = facts.logSaved;
    doc["sessionDate"] = facts.sessionDate ? Json(IsoDateTime(*facts.sessionDate)) : Json(nullptr);
    doc["complete"] = log.complete;
    doc["memory"] =
        Json{{"physical", figuresJson(facts.physical)},
             {"virtual", figuresJson(facts.virtualMemory)},
             {"pagefile", figuresJson(facts.pagefile)},
             {"loadPercent", facts.memoryLoadPercent ? Json(*facts.memoryLoadPercent) : Json(nullptr)}};
    Json sections = Json::array();
    for (const auto& s : log.sections) {
        Json section;
        const std::string name = s.name();
        section["title"] = s.title;
        section["name"] = name;
        if (const long long c = s.count(); c >= 0) section["count"] = c;
        Json rows = Json::array();
        for (const auto& r : s.rows) rows.push_back(rowJson(name, r, facts));
        section["rows"] = std::move(rows);
        sections.push_back(std::move(section));
    }
    doc["sections"] = std::move(sections);
    // A value read from the machine need not be UTF-8: such bytes become U+FFFD rather than no document.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace nimbrel
