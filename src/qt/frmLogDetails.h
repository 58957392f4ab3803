#pragma once
// The "Log Details" viewer: one saved session log file (app.selectedLogPath), with its path above the text.
// Read-only; closes through its one "Close" button.
#include "qt/viewer_layout_qt.h"

namespace nimbrel {

class App;

class frmLogDetails : public LogViewerWindow {
    Q_OBJECT
public:
    explicit frmLogDetails(App& app, QWidget* parent = nullptr);
    void Toolbar_ButtonClick(const QString& key) override;

private:
    LogDetails viewer_;
};

}  // namespace nimbrel
