#pragma once
// The logs list window's decisions (frmLogs): which saved logs are listed and how, what Open, Current,
// Clear and Close do, and which buttons are enabled. A window toolkit shows the rows and forwards the
// events here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/toolbar_keys.h"

namespace nimbrel {

class App;

// What the logs list asks of its window.
class LogsView {
public:
    virtual ~LogsView() = default;
    // The rows, the enabled buttons or the selection changed: show them again.
    virtual void refresh() = 0;
    // Shows the log viewer (frmLogDetails) on app.selectedLogPath, modally.
    virtual void showLogDetails() = 0;
    // Shows the session viewer (frmSession), modally.
    virtual void showSession() = 0;
    // Shows the compare window (frmCompare) on two saved logs, the older first, modally.
    virtual void showCompare(const std::string& olderPath, const std::string& newerPath) = 0;
    virtual void closeWindow() = 0;
};

struct LogRow {
    std::string number;    // "1", "2", ...
    std::string date;      // creation time in the user's general date-and-time format
    std::string filename;  // full path
    std::string size;      // "12 kb"
};

class LogsList {
public:
    static constexpr const char* kCaption = "Logs";
    // The toolbar's buttons, left to right, with their keys: Enter opens the chosen log, Delete asks to
    // clear, Escape closes, the others take Alt and their caption's letter.
    static constexpr std::array<ToolbarButton, 5> kToolbarButtons{{{"Open", "Open", {kEnterKey}},
                                                                   AltButton("Current", "C&urrent"),
                                                                   AltButton("Compare", "Co&mpare"),
                                                                   {"Clear", "Clear", {kDeleteKey}},
                                                                   {"Close", "Close", {kEscapeKey}}}};
    static constexpr std::array<const char*, 5> kToolbarKeys = KeysOf(kToolbarButtons);
    // The grid's size in twips; the Filename column takes what the other three leave.
    static constexpr int kGridWidth = 12000, kGridHeight = 5200;
    static constexpr int kColumns = 4;
    static constexpr const char* kHeaders[kColumns] = {"#", "Date", "Filename", "Size"};
    // Column widths in twips; the Filename column takes the rest of the grid (filenameWidth).
    static constexpr int kNumberWidth = 1000, kDateWidth = 2500, kSizeWidth = 1000;
    static int filenameWidth(int gridWidthTwips) {
        return gridWidthTwips - kNumberWidth - kDateWidth - kSizeWidth - 353;
    }

    LogsList(App& app, LogsView& view) : app_(app), view_(view) {}

    // "frmLogs.Form_Load": lists the saved logs, then GridSort.
    void Form_Load();
    // "frmLogs.GridSort": newest first (full path, case-insensitive, descending), renumbered, first selected.
    void GridSort();
    // "frmLogs.Toolbar_ButtonClick": "Open", "Current", "Compare", "Clear", "Close"; other keys do nothing.
    void Toolbar_ButtonClick(std::string_view key);
    // "frmLogs.grdLogs_DblClick" on a log row (0-based).
    void grdLogs_DblClick(int row);
    // "frmLogs.OpenLog": the selected row's log in the log viewer.
    void OpenLog();
    // "frmLogs.OpenCurrent": the current session in the session viewer.
    void OpenCurrent();
    // "frmLogs.ClearLogs": asks, then deletes every file of the Logs folder named by the product code.
    void ClearLogs();
    // Compares the two selected logs, or the one selected with the newest (the newest with the one
    // before it when the newest is the one selected).
    void CompareLogs();
    // "frmLogs.CloseLogs".
    void CloseLogs();

    size_t rowCount() const { return rows_.size(); }
    // One row, its date and size read from the file the first time the row is asked for: a window
    // asks for the rows it shows.
    const LogRow& row(size_t index) const;
    // Every row with its date and size (each file's read once).
    const std::vector<LogRow>& rows() const;
    // The selected log row (0-based), -1 when none.
    int selected() const { return selected_; }
    // The window moved the selection.
    void select(int row) {
        selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
        chosen_.clear();
        if (selected_ >= 0) chosen_.push_back(selected_);
    }
    // The window's whole selection (Compare takes two); the current row stays the one Open opens.
    void selectRows(const std::vector<int>& rows);
    const std::vector<int>& selectedRows() const { return chosen_; }
    // Compare: one or two rows chosen of at least two logs.
    bool compareEnabled() const { return rowCount() >= 2 && (chosen_.size() == 1 || chosen_.size() == 2); }
    // The pair Compare would show, older first; empty paths when Compare is not enabled.
    std::pair<std::string, std::string> comparePair() const;
    bool openEnabled() const { return openEnabled_; }
    bool clearEnabled() const { return clearEnabled_; }
    // Header row and number column fixed: only while at least one log is listed.
    bool fixedHeader() const { return !rows_.empty(); }
    // The number column is shown right-aligned and is never selected.
    static constexpr bool columnSelectable(int column) { return column != 0; }
    static constexpr bool columnRightAligned(int column) { return column == 0; }

    // The Size column's text for a byte count: whole kilobytes, rounded up.
    static std::string sizeText(uint64_t bytes);

private:
    void fill();
    App& app_;
    LogsView& view_;
    // Filled in by row() as rows are shown.
    mutable std::vector<LogRow> rows_;
    mutable std::vector<bool> factsRead_;
    int selected_ = -1;
    std::vector<int> chosen_;  // the rows selected, in list order
    bool openEnabled_ = true, clearEnabled_ = true;
};

}  // namespace nimbrel
