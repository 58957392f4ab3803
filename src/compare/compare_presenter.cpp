#include "compare/compare_presenter.h"

#include <algorithm>

#include "compare/compare_command.h"
#include "core/app.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {
std::string fileName(const std::string& path) {
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}
std::string shown(const std::string& v) { return v.empty() ? "(empty)" : v; }
}  // namespace

void ComparePresenter::Form_Load() { compare(); }

std::array<int, 3> ComparePresenter::ColumnWidths(const std::array<int, 3>& needed, int available,
                                                  int least) {
    std::array<int, 3> widths{};
    if (needed[0] + needed[1] + needed[2] <= available) {
        widths = {needed[0], needed[1], available - needed[0] - needed[1]};
        return widths;
    }
    // Fill evenly: a column that needs less than an even share of what is left keeps what it needs.
    std::array<bool, 3> placed{};
    int left = available, open = 3;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        for (size_t c = 0; c < 3; ++c) {
            if (placed[c] || needed[c] > left / open) continue;
            widths[c] = needed[c];
            placed[c] = true;
            left -= needed[c];
            --open;
            changed = true;
        }
    }
    for (size_t c = 0; c < 3; ++c)
        if (!placed[c]) widths[c] = std::max(least, left / open);
    return widths;
}

void ComparePresenter::setShowAll(bool on) {
    if (on == showAll_) return;
    showAll_ = on;
    compare();
}

void ComparePresenter::compare() {
    groups_.clear();
    count_ = leftOut_ = 0;
    // The files are read again each time: the logs are not held between comparisons.
    const FileComparison f = CompareLogFiles(app_.platform.fs, olderPath_, newerPath_, showAll_);
    problem_ = !f.olderProblem.empty() ? f.olderProblem : f.newerProblem;
    if (!problem_.empty()) return;
    const LogComparison& c = f.comparison;
    olderComplete_ = c.olderComplete;
    newerComplete_ = c.newerComplete;
    count_ = c.differences.size();
    leftOut_ = c.volatileLeftOut;
    for (const auto& d : c.differences) {
        if (groups_.empty() || groups_.back().section != d.section)
            groups_.push_back(CompareGroup{d.section, {}});
        groups_.back().lines.push_back(
            CompareLine{d.label, d.change == Change::Added ? "(none)" : shown(d.older),
                        d.change == Change::Removed ? "(none)" : shown(d.newer), d.change});
    }
}

std::string ComparePresenter::olderHeading() const { return "Older: " + fileName(olderPath_); }
std::string ComparePresenter::newerHeading() const { return "Newer: " + fileName(newerPath_); }

std::string ComparePresenter::summary() const {
    if (!problem_.empty()) return "The logs cannot be compared: " + problem_ + ".";
    std::string s = count_ == 0   ? std::string("No differences")
                    : count_ == 1 ? std::string("1 difference")
                                  : std::to_string(count_) + " differences";
    if (!showAll_ && leftOut_ > 0)
        s += " (" + std::to_string(leftOut_) + (leftOut_ == 1 ? " row that changes" : " rows that change") +
             " on every run left out)";
    if (!olderComplete_) s += ". The older log is incomplete: it was cut off";
    if (!newerComplete_) s += ". The newer log is incomplete: it was cut off";
    return s + ".";
}

}  // namespace nimbrel
