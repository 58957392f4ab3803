#pragma once
// The "Session Details" viewer: the Session Log of the current run as plain text, a snapshot taken when it
// opens. Read-only; closes through its one "Close" button.
#include "qt/viewer_layout_qt.h"

namespace nimbrel {

class App;

class frmSession : public LogViewerWindow {
    Q_OBJECT
public:
    explicit frmSession(App& app, QWidget* parent = nullptr);
    void Toolbar_ButtonClick(const QString& key) override;

private:
    SessionDetails viewer_;
};

}  // namespace nimbrel
