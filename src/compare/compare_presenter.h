#pragma once
// The compare window's decisions (frmCompare): which two logs, what differs, grouped by section with
// the two values side by side, and the texts around them. A window toolkit shows the groups.
#include <array>
#include <string>
#include <vector>

#include "compare/log_compare.h"
#include "core/toolbar_keys.h"

namespace nimbrel {

class App;

struct CompareLine {
    std::string label;
    std::string older;  // "(none)" when the row was added
    std::string newer;  // "(none)" when the row was removed
    Change change = Change::Changed;
};

struct CompareGroup {
    std::string section;
    std::vector<CompareLine> lines;
};

class ComparePresenter {
public:
    static constexpr const char* kCaption = "Compare Logs";
    static constexpr const char* kColumns[3] = {"Row", "Older log", "Newer log"};
    static constexpr const char* kShowAllText = "&Include rows that change on every run";
    // Enter or Escape closes, as in the log viewers.
    static constexpr std::array<ToolbarButton, 1> kToolbarButtons{
        {{"Close", "Close", {kEnterKey, kEscapeKey}}}};
    static constexpr std::array<const char*, 1> kToolbarKeys = KeysOf(kToolbarButtons);
    // In twips: the Row and Older columns (Newer takes the rest), and the list's least size.
    static constexpr int kRowWidth = 3800, kOlderWidth = 3600, kListWidth = 11500, kListHeight = 4800;
    // The three columns' widths for the widths their texts need, in a list of the given width: each as wide
    // as its texts where they all fit (the last takes what is left); else the narrow ones keep theirs and
    // the wide ones share the rest evenly, none below least. A cut text shows whole in its tool tip.
    static std::array<int, 3> ColumnWidths(const std::array<int, 3>& needed, int available, int least);
    // The side that no longer (or not yet) has the row is shown greyed.
    static constexpr bool olderGreyed(Change c) { return c == Change::Added; }
    static constexpr bool newerGreyed(Change c) { return c == Change::Removed; }

    ComparePresenter(App& app, std::string olderPath, std::string newerPath)
        : app_(app), olderPath_(std::move(olderPath)), newerPath_(std::move(newerPath)) {}

    // Reads both logs and compares them.
    void Form_Load();
    // The "include rows that change on every run" box.
    void setShowAll(bool on);

    // "Older: NB-20261223-101500.log", "Newer: ..." (file names; the full paths are in toolTip*).
    std::string olderHeading() const;
    std::string newerHeading() const;
    const std::string& olderPath() const { return olderPath_; }
    const std::string& newerPath() const { return newerPath_; }
    // "3 differences", "No differences", a log that could not be read, a log that was cut off.
    std::string summary() const;
    const std::vector<CompareGroup>& groups() const { return groups_; }
    size_t differenceCount() const { return count_; }
    bool failed() const { return !problem_.empty(); }

private:
    void compare();
    App& app_;
    std::string olderPath_, newerPath_;
    bool olderComplete_ = true, newerComplete_ = true;
    std::string problem_;
    bool showAll_ = false;
    std::vector<CompareGroup> groups_;
    size_t count_ = 0;
    size_t leftOut_ = 0;
};

}  // namespace nimbrel
