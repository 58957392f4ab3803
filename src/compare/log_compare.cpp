#include "compare/log_compare.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compare/indexed_log.h"

namespace nimbrel {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool isVolatile(const RowView& r) {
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

std::string displayLabel(const RowView& r) {
    switch (r.kind) {
        case RowKind::Detail:
            return r.group.empty() ? std::string(r.label)
                                   : std::string(r.group) + " / " + std::string(r.label);
        case RowKind::Numbered:
            return std::string(r.label);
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

// A row's identity within its section. Numbered rows and lines of their own are known by their text:
// a module added in the middle renumbers those after it without changing them. The same identity
// twice in a section pairs off in order (the second with the second).
std::string_view identOf(const RowView& r) { return r.kind == RowKind::Detail ? r.label : r.value; }
size_t hashOf(const RowView& r) {
    size_t h = std::hash<std::string_view>{}(identOf(r));
    h ^= std::hash<std::string_view>{}(r.group) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(r.kind);
}
bool sameId(const RowView& a, const RowView& b) {
    return a.kind == b.kind && identOf(a) == identOf(b) && a.group == b.group;
}

// The rows of one section of the indexed log by identity: each identity's next row not yet paired.
class IdTable {
public:
    explicit IdTable(const IndexedLog& log) : log_(log) {}
    bool empty() const { return key_.empty(); }
    void clear() { key_.clear(); }
    void fill(size_t section) {
        const auto& s = log_.sections[section];
        first_ = s.first;
        size_t cap = 8;
        while (cap < 2 * s.count) cap *= 2;
        mask_ = cap - 1;
        key_.assign(cap, kNone);
        head_.resize(cap);
        hash_.resize(cap);
        next_.assign(s.count, kNone);
        // From the end, so each identity's head is its first row and the chain runs forward.
        for (size_t i = s.count; i-- > 0;) {
            const uint32_t row = static_cast<uint32_t>(first_ + i);
            const RowView r = log_.view(row);
            const uint32_t h = static_cast<uint32_t>(hashOf(r));
            const size_t slot = find(r, h);
            if (key_[slot] == kNone) {
                key_[slot] = row;
                hash_[slot] = h;
                head_[slot] = kNone;
            }
            next_[i] = head_[slot];
            head_[slot] = row;
        }
    }
    // The row paired with one of that identity, kNone when none is left.
    uint32_t take(const RowView& r) {
        const size_t slot = find(r, static_cast<uint32_t>(hashOf(r)));
        if (key_[slot] == kNone) return kNone;
        const uint32_t row = head_[slot];
        if (row != kNone) head_[slot] = next_[row - first_];
        return row;
    }

private:
    size_t find(const RowView& r, uint32_t h) const {
        size_t slot = h & mask_;
        while (key_[slot] != kNone && (hash_[slot] != h || !sameId(log_.view(key_[slot]), r)))
            slot = (slot + 1) & mask_;
        return slot;
    }
    const IndexedLog& log_;
    size_t first_ = 0, mask_ = 0;
    std::vector<uint32_t> key_, head_, hash_, next_;
};

// The section names whose rows a log holds all of: every one of a whole log; for a log cut off, those
// before the one it ends in, less the header's, whose footer rows went with the cut.
struct WholeNames {
    std::unordered_set<std::string> names;
    bool complete = true;
    bool has(const std::string& name) const { return complete || names.count(name) > 0; }
};

}  // namespace

bool IsVolatileRow(const std::string& section, const ReportRow& r) {
    (void)section;
    return isVolatile(RowView{r.kind, r.group, r.label, r.value});
}

// The older log met row by row against the newer one held whole.
class StreamedComparison::Impl : public SavedLogSink {
public:
    Impl(const IndexedLog& newer, bool includeVolatile, bool countOnly)
        : newer_(newer), all_(includeVolatile), countOnly_(countOnly) {
        for (size_t i = 0; i < newer.sections.size(); ++i)
            newerByName_[std::string(newer.name(i))].push_back(i);
        rowPaired_.assign(newer.rows.size(), false);
        changedAt_.assign(newer.rows.size(), kNone);
        removedIn_.resize(newer.sections.size());
        newerWhole_.complete = newer.complete;
        if (!newer.complete && !newer.sections.empty()) {
            for (size_t i = 0; i + 1 < newer.sections.size(); ++i)
                newerWhole_.names.insert(std::string(newer.name(i)));
            newerWhole_.names.erase(SavedLog::kHeaderSection);
            newerWhole_.names.erase(std::string(newer.name(newer.sections.size() - 1)));
        }
    }

    void opening(std::string_view, std::string_view) override {}

    void section(std::string_view title) override {
        banner_ = startSection(std::string(SectionNameOf(title)));
        bannerTable_.clear();
        ++olderBanners_;
        lastBannerName_ = banner_.name;
    }

    void row(bool header, const RowView& r) override {
        if (header && !headerStarted_) {
            headerStarted_ = true;
            header_ = startSection(SavedLog::kHeaderSection);
        }
        Current& c = header ? header_ : banner_;
        IdTable& table = header ? headerTable_ : bannerTable_;
        if (c.paired < 0) {
            if (newerWhole_.has(c.name) && keep(r)) {
                if (countOnly_)
                    ++removedCount_;
                else
                    (header ? olderOnlyHeader_ : olderOnly_)
                        .push_back(RowDifference{
                            Change::Removed, c.name, displayLabel(r), std::string(r.value), {}});
            }
            return;
        }
        if (table.empty()) table.fill(static_cast<size_t>(c.paired));
        const uint32_t partner = table.take(r);
        if (partner == kNone) {
            // Rows gone follow the other differences of their section.
            if (newerWhole_.has(c.name) && keep(r)) {
                if (countOnly_)
                    ++removedCount_;
                else
                    removedIn_[static_cast<size_t>(c.paired)].push_back(
                        RowDifference{Change::Removed, c.name, displayLabel(r), std::string(r.value), {}});
            }
            return;
        }
        rowPaired_[partner] = true;
        if (newer_.view(partner).value != r.value) {
            changedAt_[partner] = static_cast<uint32_t>(changedValues_.size());
            changedValues_.emplace_back(countOnly_ ? std::string_view() : r.value);
        }
    }

    size_t count(bool olderComplete) {
        const LogComparison c = finish(olderComplete);
        return c.differences.size() + removedCount_;
    }

    LogComparison finish(bool olderComplete) {
        LogComparison result;
        result.olderComplete = olderComplete;
        result.newerComplete = newer_.complete;
        WholeNames olderWhole;
        olderWhole.complete = olderComplete;
        if (!olderComplete) {
            olderWhole.names = std::move(olderNames_);
            // The last section in the log's order: the last banner's, else the header's.
            olderWhole.names.erase(SavedLog::kHeaderSection);
            if (olderBanners_ > 0) olderWhole.names.erase(lastBannerName_);
        }
        auto& out = result.differences;
        for (size_t s = 0; s < newer_.sections.size(); ++s) {
            const std::string name(newer_.name(s));
            const bool olderHasAll = olderWhole.has(name);
            const auto& sec = newer_.sections[s];
            for (size_t i = sec.first; i < sec.first + sec.count; ++i) {
                const RowView r = newer_.view(static_cast<uint32_t>(i));
                if (!rowPaired_[i]) {
                    if (olderHasAll && keep(r))
                        out.push_back(
                            RowDifference{Change::Added, name, displayLabel(r), {}, std::string(r.value)});
                } else if (changedAt_[i] != kNone && keep(r)) {
                    out.push_back(RowDifference{Change::Changed, name, displayLabel(r),
                                                std::move(changedValues_[changedAt_[i]]),
                                                std::string(r.value)});
                }
            }
            for (auto& d : removedIn_[s]) out.push_back(std::move(d));
        }
        // Sections the newer log no longer has come last, in the older log's order.
        for (auto* list : {&olderOnlyHeader_, &olderOnly_})
            for (auto& d : *list) out.push_back(std::move(d));
        result.volatileLeftOut = leftOut_;
        return result;
    }

private:
    struct Current {
        std::string name;
        long paired = -1;  // the newer section it pairs with, -1 when none
    };
    // Sections pair off by name, in order: the second "X" of the older log with the second of the newer.
    Current startSection(std::string name) {
        Current c;
        auto candidates = newerByName_.find(name);
        if (candidates != newerByName_.end()) {
            // Only names the newer log has matter; the others would make memory grow with the older log.
            olderNames_.insert(name);
            size_t& n = taken_[name];
            if (n < candidates->second.size()) {
                c.paired = static_cast<long>(candidates->second[n++]);
            }
        }
        c.name = std::move(name);
        return c;
    }
    bool keep(const RowView& r) {
        // Headings are structure: their rows carry the group in their labels.
        if (r.kind == RowKind::Heading) return false;
        if (all_ || !isVolatile(r)) return true;
        ++leftOut_;
        return false;
    }

    const IndexedLog& newer_;
    bool all_;
    bool countOnly_;  // Removed rows counted, not kept
    size_t removedCount_ = 0;
    std::unordered_map<std::string, std::vector<size_t>> newerByName_;
    std::unordered_map<std::string, size_t> taken_;
    std::vector<bool> rowPaired_;
    std::vector<uint32_t> changedAt_;
    std::vector<std::string> changedValues_;
    std::vector<std::vector<RowDifference>> removedIn_;
    std::vector<RowDifference> olderOnlyHeader_, olderOnly_;
    WholeNames newerWhole_;
    std::unordered_set<std::string> olderNames_;
    std::string lastBannerName_;
    size_t olderBanners_ = 0;
    bool headerStarted_ = false;
    Current header_, banner_;
    IdTable headerTable_{newer_}, bannerTable_{newer_};
    size_t leftOut_ = 0;
};

StreamedComparison::StreamedComparison(const IndexedLog& newer, bool includeVolatile, bool countOnly)
    : impl_(std::make_unique<Impl>(newer, includeVolatile, countOnly)) {}
StreamedComparison::~StreamedComparison() = default;
SavedLogSink& StreamedComparison::older() { return *impl_; }
LogComparison StreamedComparison::finish(bool olderComplete) { return impl_->finish(olderComplete); }
size_t StreamedComparison::count(bool olderComplete) { return impl_->count(olderComplete); }

void TellSavedLog(const SavedLog& log, SavedLogSink& sink) {
    sink.opening(log.product, log.version);
    for (size_t i = 0; i < log.sections.size(); ++i) {
        const ReportSection& s = log.sections[i];
        const bool header = i == 0 && s.title == SavedLog::kHeaderSection;
        if (!header) sink.section(s.title);
        for (const auto& r : s.rows) sink.row(header, RowView{r.kind, r.group, r.label, r.value});
    }
}

LogComparison CompareSavedLogs(const SavedLog& older, const SavedLog& newer, bool includeVolatile) {
    IndexedLog index;
    TellSavedLog(newer, index);
    index.finish(newer.isLog, newer.complete);
    StreamedComparison c(index, includeVolatile);
    TellSavedLog(older, c.older());
    return c.finish(older.complete);
}

std::string DifferenceLine(const RowDifference& d) {
    const std::string older = d.change == Change::Added ? "(none)" : shown(d.older);
    const std::string newer = d.change == Change::Removed ? "(none)" : shown(d.newer);
    return d.section + " / " + d.label + ": " + older + " \xE2\x86\x92 " + newer;
}

}  // namespace nimbrel
