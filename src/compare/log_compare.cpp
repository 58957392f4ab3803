#include "compare/log_compare.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace nimbrel {

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A row's identity within its section. Numbered rows and lines of their own are known by their text:
// a module added in the middle renumbers those after it without changing them. The same identity
// twice in a section pairs off in order (the second with the second).
struct RowId {
    RowKind kind;
    std::string_view group, ident;
    bool operator==(const RowId&) const = default;
};
RowId idOf(const ReportRow& r) {
    return RowId{r.kind, r.group, r.kind == RowKind::Detail ? r.label : r.value};
}
struct RowIdHash {
    size_t operator()(const RowId& r) const {
        size_t h = std::hash<std::string_view>{}(r.ident);
        h ^= std::hash<std::string_view>{}(r.group) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h ^ static_cast<size_t>(r.kind);
    }
};

std::string displayLabel(const ReportRow& r) {
    switch (r.kind) {
        case RowKind::Detail:
            return r.group.empty() ? r.label : r.group + " / " + r.label;
        case RowKind::Numbered:
            return r.label;
        case RowKind::Notice:
            return "notice";
        case RowKind::Heading:
            return "heading";
        case RowKind::Text:
            break;
    }
    return "text";
}

std::string shown(const std::string& v) { return v.empty() ? "(empty)" : v; }

// The sections of a log that hold all their rows: every one of a whole log; for a log cut off, those
// before the one it ends in, less the header's, whose footer rows went with the cut. Only there does a
// row the log lacks count as added or removed.
std::unordered_set<std::string> wholeSections(const SavedLog& log) {
    std::unordered_set<std::string> whole;
    const size_t n = log.sections.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string name = log.sections[i].name();
        if (!log.complete && (i + 1 == n || name == SavedLog::kHeaderSection)) continue;
        whole.insert(name);
    }
    if (!log.complete && n > 0) whole.erase(log.sections[n - 1].name());
    return whole;
}

}  // namespace

bool IsVolatileRow(const std::string& section, const ReportRow& r) {
    (void)section;
    if (r.kind != RowKind::Detail) return false;
    const std::string_view label = r.label;
    if (label == "Session Date" || label == "Memory Load") return true;
    // Activation, Startup, Processing Time and any timer a later version adds.
    if (endsWith(label, " Time") && endsWith(r.value, "(hh:mm:ss)")) return true;
    if (label.find("Available") != std::string_view::npos || label.find("Free") != std::string_view::npos)
        return true;
    if (label.find("Log File") != std::string_view::npos || label.find("Log Name") != std::string_view::npos)
        return true;
    return false;
}

LogComparison CompareSavedLogs(const SavedLog& older, const SavedLog& newer, bool includeVolatile) {
    LogComparison result;
    result.olderComplete = older.complete;
    result.newerComplete = newer.complete;
    const auto olderWhole = wholeSections(older), newerWhole = wholeSections(newer);
    auto keep = [&](const std::string& section, const ReportRow& r) {
        // Headings are structure: their rows carry the group in their labels.
        if (r.kind == RowKind::Heading) return false;
        if (includeVolatile || !IsVolatileRow(section, r)) return true;
        ++result.volatileLeftOut;
        return false;
    };
    // Sections pair off by name, in order: the second "X" of the newer log with the second of the older.
    std::unordered_map<std::string, std::vector<size_t>> olderByName;
    for (size_t i = 0; i < older.sections.size(); ++i) olderByName[older.sections[i].name()].push_back(i);
    std::unordered_map<std::string, size_t> taken;
    std::vector<bool> olderPaired(older.sections.size(), false);

    // The older section's rows by identity: the first not yet paired, then the others in order.
    std::unordered_map<RowId, size_t, RowIdHash> first;
    std::vector<size_t> chain;
    std::vector<bool> paired;
    for (const auto& section : newer.sections) {
        const std::string name = section.name();
        const ReportSection* was = nullptr;
        auto candidates = olderByName.find(name);
        if (candidates != olderByName.end()) {
            size_t& n = taken[name];
            if (n < candidates->second.size()) {
                olderPaired[candidates->second[n]] = true;
                was = &older.sections[candidates->second[n++]];
            }
        }
        const bool olderHasAll = older.complete || olderWhole.count(name);
        if (!was) {
            if (olderHasAll)
                for (const auto& r : section.rows)
                    if (keep(name, r))
                        result.differences.push_back(
                            RowDifference{Change::Added, name, displayLabel(r), {}, r.value});
            continue;
        }
        const size_t n = was->rows.size();
        first.clear();
        first.reserve(n);
        chain.assign(n, SIZE_MAX);
        paired.assign(n, false);
        // Built from the end, so each identity's head is its first row and the chain runs forward.
        for (size_t i = n; i-- > 0;) {
            auto [it, inserted] = first.try_emplace(idOf(was->rows[i]), i);
            if (!inserted) {
                chain[i] = it->second;
                it->second = i;
            }
        }
        for (const auto& r : section.rows) {
            auto it = first.find(idOf(r));
            if (it == first.end() || it->second == SIZE_MAX) {
                if (olderHasAll && keep(name, r))
                    result.differences.push_back(
                        RowDifference{Change::Added, name, displayLabel(r), {}, r.value});
                continue;
            }
            const size_t i = it->second;
            it->second = chain[i];
            paired[i] = true;
            const ReportRow& before = was->rows[i];
            if (before.value != r.value && keep(name, r))
                result.differences.push_back(
                    RowDifference{Change::Changed, name, displayLabel(r), before.value, r.value});
        }
        // Rows gone follow the other differences of their section.
        if (newer.complete || newerWhole.count(name))
            for (size_t i = 0; i < n; ++i)
                if (!paired[i] && keep(name, was->rows[i]))
                    result.differences.push_back(RowDifference{
                        Change::Removed, name, displayLabel(was->rows[i]), was->rows[i].value, {}});
    }
    // Sections the newer log no longer has come last, in the older log's order.
    for (size_t s = 0; s < older.sections.size(); ++s) {
        if (olderPaired[s]) continue;
        const std::string name = older.sections[s].name();
        if (!newer.complete && !newerWhole.count(name)) continue;
        for (const auto& r : older.sections[s].rows)
            if (keep(name, r))
                result.differences.push_back(
                    RowDifference{Change::Removed, name, displayLabel(r), r.value, {}});
    }
    return result;
}

std::string DifferenceLine(const RowDifference& d) {
    const std::string older = d.change == Change::Added ? "(none)" : shown(d.older);
    const std::string newer = d.change == Change::Removed ? "(none)" : shown(d.newer);
    return d.section + " / " + d.label + ": " + older + " \xE2\x86\x92 " + newer;
}

}  // namespace nimbrel
