#pragma once
// The "Log Details" viewer: one saved session log file (app.selectedLogPath), with its path above the text.
// Read-only; closes through its one "Close" button. A long file is read piece by piece between window
// events: the first screen shows after its first piece.
#include "qt/viewer_layout_qt.h"

namespace nimbrel {

class App;

class frmLogDetails : public LogViewerWindow {
    Q_OBJECT
public:
    explicit frmLogDetails(App& app, QWidget* parent = nullptr);
    void Toolbar_ButtonClick(const QString& key) override;

protected:
    bool takesPieces() const override { return true; }
    void appendText(std::string piece) override;

private:
    void readMore();
    LogDetails viewer_;
};

}  // namespace nimbrel
