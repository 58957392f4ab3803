#pragma once
// The logs list on Win32: the saved session logs, newest first, in a virtual list view (the control asks
// only for the rows it shows, so ten thousand logs open at once), with Open, Current, Compare, Clear and
// Close. The LogsList decides; this window shows its rows and forwards the events.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>
#include <string_view>

#include "logbrowser/logs_list.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmLogs : public WindowBase, private LogsView {
public:
    static constexpr int kFirstToolbarCommand = 401;

    frmLogs(App& app, HWND owner);
    ~frmLogs() override;
    void showModal();

    HWND toolbar() const { return toolbar_; }
    HWND grdLogs() const { return grdLogs_; }
    HWND statusBar() const { return statusBar_; }
    LogsList& logs() { return logs_; }
    void Toolbar_ButtonClick(const std::string& key) { logs_.Toolbar_ButtonClick(key); }
    // The toolbar button of the key as the window shows it.
    bool buttonEnabled(std::string_view key) const;
    static int commandOf(std::string_view key);

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void refresh() override;
    void showLogDetails() override;
    void showSession() override;
    void showCompare(const std::string& olderPath, const std::string& newerPath) override;
    void closeWindow() override;
    // The list view's selection to the list, and the Compare button to its state.
    void selectionToList();
    void enable(std::string_view key, bool enabled);
    LRESULT notify(NMHDR& header);

    App& app_;
    LogsList logs_;
    int dpi_ = 96;
    HWND toolbar_ = nullptr, grdLogs_ = nullptr, statusBar_ = nullptr;
    HFONT font_ = nullptr;
    bool refreshing_ = false;  // the selection follows the list while the rows are replaced
    std::wstring cell_;        // the text handed to the list view for the cell it asked for
};

}  // namespace nimbrel::win32
