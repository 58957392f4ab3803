#pragma once
// The logs list window: the saved session logs, newest first, with Open, Current, Clear and Close. The
// decisions are the LogsList's; the window shows its rows and forwards the events.
#include <QDialog>
#include <memory>

#include "logbrowser/logs_list.h"

class QStatusBar;
class QTableView;
class QToolBar;

namespace nimbrel {

class App;
class LogsModel;

class frmLogs : public QDialog, private LogsView {
    Q_OBJECT
public:
    static constexpr int kGridWidth = LogsList::kGridWidth, kGridHeight = LogsList::kGridHeight;

    explicit frmLogs(App& app, QWidget* parent = nullptr);
    ~frmLogs() override;

    QToolBar* Toolbar = nullptr;
    QTableView* grdLogs = nullptr;
    QStatusBar* StatusBar = nullptr;
    LogsList& logs() { return logs_; }

    void Toolbar_ButtonClick(const QString& key);

private:
    void refresh() override;
    void showLogDetails() override;
    void showSession() override;
    void showCompare(const std::string& olderPath, const std::string& newerPath) override;
    // The grid's selection to the list, and the Compare button to its state.
    void selectionToList();
    void closeWindow() override;

    App& app_;
    LogsList logs_;
    LogsModel* model_ = nullptr;
};

}  // namespace nimbrel
