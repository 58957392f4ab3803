#include "compare/log_compare.h"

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
// twice in a section is told apart by its occurrence.
std::string rowKey(const ReportRow& r) {
    std::string key;
    key.reserve(r.group.size() + r.label.size() + r.value.size() + 4);
    key += static_cast<char>('0' + static_cast<int>(r.kind));
    key += r.group;
    key += '\x1f';
    key += r.kind == RowKind::Detail ? r.label : r.value;
    return key;
}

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

struct Keyed {
    std::string key;
    const ReportRow* row;
};

// Every row of a log with its full key (section name, its occurrence, row key, its occurrence).
std::vector<std::pair<const ReportSection*, std::vector<Keyed>>> keyed(const SavedLog& log) {
    std::vector<std::pair<const ReportSection*, std::vector<Keyed>>> out;
    out.reserve(log.sections.size());
    std::unordered_map<std::string, int> sectionSeen;
    for (const auto& s : log.sections) {
        const std::string name = s.name();
        const int sn = sectionSeen[name]++;
        std::string prefix = name + '\x1e' + std::to_string(sn) + '\x1e';
        std::unordered_map<std::string, int> rowSeen;
        rowSeen.reserve(s.rows.size());
        std::vector<Keyed> rows;
        rows.reserve(s.rows.size());
        for (const auto& r : s.rows) {
            std::string k = rowKey(r);
            const int rn = rowSeen[k]++;
            std::string full = prefix;
            full += k;
            if (rn) {
                full += '\x1e';
                full += std::to_string(rn);
            }
            rows.push_back(Keyed{std::move(full), &r});
        }
        out.emplace_back(&s, std::move(rows));
    }
    return out;
}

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
    const auto oldRows = keyed(older);
    const auto newRows = keyed(newer);
    std::unordered_map<std::string_view, size_t> index;  // key -> position in the flat old list
    std::vector<const Keyed*> flatOld;
    std::vector<const ReportSection*> flatOldSection;
    flatOld.reserve(older.rowCount());
    index.reserve(older.rowCount());
    for (const auto& [section, rows] : oldRows)
        for (const auto& k : rows) {
            index.emplace(k.key, flatOld.size());
            flatOld.push_back(&k);
            flatOldSection.push_back(section);
        }
    std::vector<bool> matched(flatOld.size(), false);
    const auto olderWhole = wholeSections(older), newerWhole = wholeSections(newer);
    auto keep = [&](const std::string& section, const ReportRow& r) {
        // Headings are structure: their rows carry the group in their labels.
        if (r.kind == RowKind::Heading) return false;
        if (includeVolatile || !IsVolatileRow(section, r)) return true;
        ++result.volatileLeftOut;
        return false;
    };
    std::vector<std::vector<RowDifference>> perSection;  // the newer log's sections, in its order
    std::unordered_map<std::string, size_t> sectionAt;   // name -> first such section of the newer log
    for (const auto& [section, rows] : newRows) {
        const std::string name = section->name();
        sectionAt.emplace(name, perSection.size());
        auto& out = perSection.emplace_back();
        for (const auto& k : rows) {
            auto it = index.find(k.key);
            if (it == index.end()) {
                if ((older.complete || olderWhole.count(name)) && keep(name, *k.row))
                    out.push_back(RowDifference{Change::Added, name, displayLabel(*k.row), {}, k.row->value});
                continue;
            }
            matched[it->second] = true;
            const ReportRow& was = *flatOld[it->second]->row;
            if (was.value != k.row->value && keep(name, *k.row))
                out.push_back(RowDifference{Change::Changed, name, displayLabel(*k.row), was.value, k.row->value});
        }
    }
    // Rows gone follow the other differences of their section; those of a section the newer log no
    // longer has come last, in the older log's order.
    std::vector<RowDifference> gone;
    for (size_t i = 0; i < flatOld.size(); ++i) {
        if (matched[i]) continue;
        const std::string name = flatOldSection[i]->name();
        if ((!newer.complete && !newerWhole.count(name)) || !keep(name, *flatOld[i]->row)) continue;
        RowDifference d{Change::Removed, name, displayLabel(*flatOld[i]->row), flatOld[i]->row->value, {}};
        auto at = sectionAt.find(name);
        if (at != sectionAt.end())
            perSection[at->second].push_back(std::move(d));
        else
            gone.push_back(std::move(d));
    }
    for (auto& list : perSection)
        for (auto& d : list) result.differences.push_back(std::move(d));
    for (auto& d : gone) result.differences.push_back(std::move(d));
    return result;
}

std::string DifferenceLine(const RowDifference& d) {
    const std::string older = d.change == Change::Added ? "(none)" : shown(d.older);
    const std::string newer = d.change == Change::Removed ? "(none)" : shown(d.newer);
    return d.section + " / " + d.label + ": " + older + " \xE2\x86\x92 " + newer;
}

std::string ChangesSinceText(size_t count) {
    if (count == 0) return "No changes since the last log";
    return std::to_string(count) + (count == 1 ? " change" : " changes") + " since the last log";
}

}  // namespace nimbrel
