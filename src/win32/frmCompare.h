#pragma once
// The compare window on Win32: the two logs' names, what differs between them grouped by section with
// the two values side by side, the box for the rows that change on every run, and the summary in the
// status bar. The ComparePresenter decides.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include <string>

#include "compare/compare_presenter.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmCompare : public WindowBase {
public:
    static constexpr int kFirstToolbarCommand = 601;
    static constexpr int kShowAllId = 610;

    frmCompare(App& app, const std::string& olderPath, const std::string& newerPath, HWND owner);
    ~frmCompare() override;
    void showModal();

    HWND lblOlder() const { return lblOlder_; }
    HWND lblNewer() const { return lblNewer_; }
    HWND chkShowAll() const { return chkShowAll_; }
    HWND lvwDifferences() const { return lvwDifferences_; }
    HWND statusBar() const { return statusBar_; }
    std::wstring summary() const;

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void refresh();
    // Each column as wide as its texts within the list (ComparePresenter::ColumnWidths).
    void sizeColumns();
    // A row's whole text, for its tool tip.
    std::wstring rowText(int row) const;
    LRESULT customDraw(NMLVCUSTOMDRAW& draw);
    void drawSection(NMLVCUSTOMDRAW& draw);

    ComparePresenter compare_;
    int dpi_ = 96;
    HWND toolbar_ = nullptr, lblOlder_ = nullptr, lblNewer_ = nullptr, lvwDifferences_ = nullptr,
         chkShowAll_ = nullptr, statusBar_ = nullptr;
    HFONT font_ = nullptr, bold_ = nullptr;
};

}  // namespace nimbrel::win32
