#pragma once
// What the window tests share: a temporary program folder, an App over the fake platform with the
// real Qt Ui, message boxes answered from a queue through the Ui port, and a recorder that takes the
// addresses the program asks the desktop to open (so no browser starts).
#include <QAction>
#include <QApplication>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "qt/qt_ui.h"
#include "support/fake_platform.h"

class QWidget;

namespace nimbrel {
class frmMain;
class LogTextBox;
}  // namespace nimbrel

namespace nimbrel::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

struct GuiFixture {
    TempDir dir;
    FakePlatform fake{dir.path()};
    QtUi ui;
    modErrorHandler::Reporter reporter;
    App app;
    MainPresenter controller{app};
    std::deque<int> answers;  // next answers; an empty queue answers `fallback`
    int fallback = answer::kIgnore;
    std::vector<MessageBox> boxes;  // every box asked, in order
    UrlRecorder urls;

    // commandLine: what follows the program path.
    explicit GuiFixture(const std::string& commandLine = "");
    ~GuiFixture();

    std::string ini() const { return dir.file("Nimbrel.ini"); }
    std::string logs() const { return dir.file("Logs"); }
    // Writes settings into the settings file (section, key, value), before or after start-up.
    void writeSettings(const std::vector<std::array<std::string, 3>>& values);
    // The start-up facts and the settings defaults, without running start-up (no window is shown).
    void prime();
    // The real start-up: no splash, ACCPAC checks off unless the settings say otherwise; ends with
    // the main window shown.
    void start();
    frmMain* mainWindow() const { return ui.mainWindow(); }
    // Number of boxes asked for failures of the named procedure.
    int failuresOf(const std::string& procedure) const;
};

// How long a watcher below waits for its window to show, and then for it to close after `act`. A test's
// windows show and close within a second; a wait this long is a hang, which fails the test instead.
inline constexpr int kModalWaitMs = 10000;

// Calls `act` with the first modal window to show, once it is shown (for code that runs exec()). When a
// check inside `act` fails (it returns early) or the window is still open kModalWaitMs after it, the
// window is closed so that exec() returns and the test reports the failure rather than hanging.
void whenModalShown(std::function<void(QWidget*)> act);

namespace detail {
void whenModalShown(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act);
}

// Calls act with the first modal window of type T once it shows (for a window opened from another modal
// one); bounded as whenModalShown.
template <class T>
void whenShown(std::function<void(T*)> act) {
    detail::whenModalShown([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                           [act](QWidget* w) { act(static_cast<T*>(w)); });
}

// The action behind a keyed toolbar button ("Open", "Close"...).
inline QAction* toolbarButton(QToolBar* toolbar, const char* key) {
    return toolbar->findChild<QAction*>(QString("Toolbar") + key);
}

// Where the colon of each detail row ("Memory Load\t\t: 45%": a label, 1 to 4 TABs, ": ") of a log box
// stands, in pixels from the box's left; the rows are those of the text a copy gives.
QList<int> detailRowColonsX(const LogTextBox& box);

}  // namespace nimbrel::test
