#pragma once
// The compare window: what differs between two saved logs, grouped by section, the older and the newer
// value side by side. The decisions are the ComparePresenter's; the window shows its groups.
#include <QDialog>

#include "compare/compare_presenter.h"

class QCheckBox;
class QLabel;
class QStatusBar;
class QToolBar;
class QTreeWidget;

namespace nimbrel {

class App;

class frmCompare : public QDialog {
    Q_OBJECT
public:
    frmCompare(App& app, const std::string& olderPath, const std::string& newerPath,
               QWidget* parent = nullptr);

    QToolBar* Toolbar = nullptr;
    QLabel* lblOlder = nullptr;
    QLabel* lblNewer = nullptr;
    QTreeWidget* tvwDifferences = nullptr;
    QCheckBox* chkShowAll = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* lblSummary = nullptr;  // the status bar's text
    ComparePresenter& presenter() { return compare_; }

    // Each column as wide as its texts within the list (ComparePresenter::ColumnWidths).
    void sizeColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    ComparePresenter compare_;
};

}  // namespace nimbrel
