#include "logbrowser/logs_list.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/app.h"
#include "core/log_files.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {
platform::LocalTime localTimeOf(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    // The program has one thread; the shared result is copied at once.
    const std::tm* tm = std::localtime(&t);
    if (!tm) return {};
    return platform::LocalTime{
        tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec, 0};
}

}  // namespace

std::string LogsList::sizeText(uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " kb"; }

void LogsList::fill() {
    rows_.clear();
    select(-1);
    int n = 1;
    // Names only: the date and size of a row are read when the row is shown (row()), so the window opens
    // on years of logs as fast as on a few.
    const std::string& folder = app_.facts.logsFolder;
    app_.platform.fs.forEachName(folder, [&](std::string_view name, bool isDirectory) {
        if (!isDirectory && IsSavedLogName(name))
            rows_.push_back(LogRow{std::to_string(n++), {}, app_.join(folder, std::string(name)), {}});
        return true;
    });
    factsRead_.assign(rows_.size(), false);
    openEnabled_ = clearEnabled_ = !rows_.empty();
}

const LogRow& LogsList::row(size_t index) const {
    LogRow& r = rows_.at(index);
    if (!factsRead_[index]) {
        factsRead_[index] = true;
        // A log gone since the listing keeps its empty date and size.
        if (const auto info = app_.platform.fs.fileInfo(r.filename)) {
            r.date = app_.platform.locale.formatDateTime(localTimeOf(info->createdUnixSeconds));
            r.size = sizeText(info->size);
        }
    }
    return r;
}

const std::vector<LogRow>& LogsList::rows() const {
    for (size_t i = 0; i < rows_.size(); ++i) row(i);
    return rows_;
}

void LogsList::Form_Load() {
    Procedure proc{app_, "frmLogs.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { fill(); });
        step([&] { GridSort(); });
    });
    view_.refresh();
}

void LogsList::GridSort() {
    Procedure proc{app_, "frmLogs.GridSort"};
    proc.run([&](Step& step) {
        step([&] {
            // Keys lower-cased once, not in every comparison: thousands of logs sort at once.
            std::vector<std::pair<std::string, size_t>> keys;
            keys.reserve(rows_.size());
            for (size_t i = 0; i < rows_.size(); ++i) keys.emplace_back(LowerAscii(rows_[i].filename), i);
            std::stable_sort(keys.begin(), keys.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<LogRow> sorted;
            sorted.reserve(rows_.size());
            std::vector<bool> read;
            read.reserve(rows_.size());
            for (const auto& k : keys) {
                sorted.push_back(std::move(rows_[k.second]));
                read.push_back(factsRead_[k.second]);
            }
            rows_ = std::move(sorted);
            factsRead_ = std::move(read);
        });
        step([&] {
            for (size_t i = 0; i < rows_.size(); ++i) rows_[i].number = std::to_string(i + 1);
        });
        step([&] { select(rows_.empty() ? -1 : 0); });
    });
}

void LogsList::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmLogs.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Open")
                OpenLog();
            else if (key == "Current")
                OpenCurrent();
            else if (key == "Compare")
                CompareLogs();
            else if (key == "Clear")
                ClearLogs();
            else if (key == "Close")
                CloseLogs();
        });
    });
}

void LogsList::grdLogs_DblClick(int row) {
    Procedure proc{app_, "frmLogs.grdLogs_DblClick"};
    proc.run([&](Step& step) {
        step([&] { select(row); });
        step([&] { OpenLog(); });
    });
}

void LogsList::OpenLog() {
    Procedure proc{app_, "frmLogs.OpenLog"};
    proc.run([&](Step& step) {
        // An empty grid has no log to open (the button is disabled; a double-click may still arrive).
        if (selected_ < 0) return;
        step([&] { app_.selectedLogPath = rows_.at(static_cast<size_t>(selected_)).filename; });
        step([&] { view_.showLogDetails(); });
    });
}

void LogsList::OpenCurrent() {
    Procedure proc{app_, "frmLogs.OpenCurrent"};
    proc.run([&](Step& step) { step([&] { view_.showSession(); }); });
}

void LogsList::ClearLogs() {
    Procedure proc{app_, "frmLogs.ClearLogs"};
    proc.run([&](Step& step) {
        auto& fs = app_.platform.fs;
        const std::string folder = app_.facts.logsFolder;
        step([&] { app_.ui.beep(); });
        int answer = answer::kNo;
        step([&] {
            // No is the default: one Enter must not delete every log.
            answer = app_.ui.messageBox(MessageBox{"Are you sure you wish to delete the logs?", "Warning",
                                                   Buttons::YesNo, Icon::Critical, 2});
        });
        if (answer != answer::kYes) return;
        bool any = false;
        // The first match answers whether there is any: the search stops there.
        step([&] { any = fs.findFirst(app_.join(folder, SavedLogPattern())).has_value(); });
        if (any) {
            std::vector<std::string> files;
            step([&] {
                files.clear();
                fs.forEachName(folder, [&](std::string_view name, bool isDirectory) {
                    if (!isDirectory && IsProgramLogsFile(name))
                        files.push_back(app_.join(folder, std::string(name)));
                    return true;
                });
            });
            for (const auto& path : files) {
                // Each file is its own statement: one that cannot go is reported, the others still go.
                step([&] {
                    // Read-only files are left alone, as the Windows delete leaves them.
                    const auto a = fs.attributes(path);
                    if (a && (*a & platform::attr::kDirectory)) return;
                    if (a && (*a & platform::attr::kReadOnly))
                        platform::raise(platform::err::kPermissionDenied, "Permission denied: " + path);
                    fs.removeFile(path);
                });
            }
        }
        // The list shows what is left: nothing, unless a log could not be deleted.
        step([&] { fill(); });
        step([&] { GridSort(); });
    });
    view_.refresh();
}

void LogsList::selectRows(const std::vector<int>& rows) {
    chosen_.clear();
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(rows_.size())) chosen_.push_back(r);
    std::sort(chosen_.begin(), chosen_.end());
    chosen_.erase(std::unique(chosen_.begin(), chosen_.end()), chosen_.end());
    if (selected_ < 0 || std::find(chosen_.begin(), chosen_.end(), selected_) == chosen_.end())
        selected_ = chosen_.empty() ? -1 : chosen_.front();
}

std::pair<std::string, std::string> LogsList::comparePair() const {
    if (!compareEnabled()) return {};
    // The list is newest first: the higher row is the newer log.
    int newer = 0, older = chosen_.front();
    if (chosen_.size() == 2)
        newer = chosen_[0], older = chosen_[1];
    else if (older == 0)
        older = 1;
    return {rows_[static_cast<size_t>(older)].filename, rows_[static_cast<size_t>(newer)].filename};
}

void LogsList::CompareLogs() {
    Procedure proc{app_, "frmLogs.CompareLogs"};
    proc.run([&](Step& step) {
        if (!compareEnabled()) return;
        const auto [older, newer] = comparePair();
        step([&] { view_.showCompare(older, newer); });
    });
}

void LogsList::CloseLogs() {
    Procedure proc{app_, "frmLogs.CloseLogs"};
    proc.run([&](Step& step) { step([&] { view_.closeWindow(); }); });
}

}  // namespace nimbrel
