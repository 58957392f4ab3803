#include "support/qt/gui_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/app_config.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "qt/frmMain.h"
#include "qt/log_text_qt.h"
#include "startup/startup.h"
#include "support/http_server.h"

namespace nimbrel::test {

namespace {
const char* const kSchemes[] = {"http", "https", "file", "mailto"};

// The offscreen platform says so each time a window asks for what it cannot do (raise, size hints);
// those notices are not the program's.
QtMessageHandler previousHandler = nullptr;
void dropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    if (previousHandler) previousHandler(type, context, message);
}

AppConfig closedPortConfig() {
    // A port where nothing listens: the run writes "No network connection" without leaving the machine.
    const std::string url = refusedUrl();
    return AppConfig{url, url + "/", url + "/", "support@brindleworks.example"};
}
}  // namespace

UrlRecorder::UrlRecorder() {
    for (const char* s : kSchemes) QDesktopServices::setUrlHandler(s, this, "open");
}

UrlRecorder::~UrlRecorder() {
    for (const char* s : kSchemes) QDesktopServices::unsetUrlHandler(s);
}

GuiFixture::GuiFixture(const std::string& commandLine) : app(fake.get(), ui, reporter, closedPortConfig()) {
    static const bool filtered = [] {
        previousHandler = qInstallMessageHandler(dropPlatformNotices);
        return true;
    }();
    (void)filtered;
    fake.system.command = commandLine;
    ui.attach(app, controller);
    ui.setMessageBoxHandler([this](const MessageBox& box) {
        boxes.push_back(box);
        if (answers.empty()) return fallback;
        const int a = answers.front();
        answers.pop_front();
        return a;
    });
    // A fatal error would leave the process; here it fails the test loudly instead.
    app.endProgram = [] { qFatal("the program ended after a fatal error"); };
}

GuiFixture::~GuiFixture() { ui.releaseWindows(); }

void GuiFixture::writeSettings(const std::vector<std::array<std::string, 3>>& values) {
    for (const auto& [section, key, value] : values) fake.profile.write(section, key, value, ini());
}

void GuiFixture::prime() {
    app.facts.programFolder = dir.path();
    app.facts.settingsPath = ini();
    app.facts.logsFolder = logs();
    app.facts.versionText = "2026.1";
    modINI::LoadSettings(app);
}

void GuiFixture::start() {
    std::vector<std::array<std::string, 3>> preset;
    const std::string current = exists(ini()) ? readFile(ini()) : std::string();
    if (current.find("SplashScreen") == std::string::npos) preset.push_back({"General", "SplashScreen", "0"});
    if (current.find("DisableACCPAC") == std::string::npos)
        preset.push_back({"Options", "DisableACCPAC", "1"});
    writeSettings(preset);
    modStartup::Main(app);
}

int GuiFixture::failuresOf(const std::string& procedure) const {
    int n = 0;
    // The report names the procedure qualified by the product: "Module/Function:
    // Nimbrel.frmOptions.Form_Load".
    for (const MessageBox& b : boxes) {
        const size_t at = b.text.find("Module/Function: ");
        if (at == std::string::npos) continue;
        const size_t end = b.text.find("\r\n", at);
        const std::string name = b.text.substr(at, end - at);
        if (name.ends_with(" " + procedure) || name.ends_with("." + procedure)) ++n;
    }
    return n;
}

namespace {

// Closes the modal windows that are open, innermost first, so that every exec() waiting on them returns.
void closeModals() {
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QCoreApplication::processEvents();
    }
}

std::string describe(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    return (name + " \"" + w->windowTitle() + "\"").toStdString();
}

std::string currentTest() {
    const char* name = QTest::currentTestFunction();
    return name ? name : "";
}

// Once act has run: a window left open by a failed check, or still open long after, is closed.
void boundTheWindow(QWidget* window) {
    if (!window->isVisible()) return;
    if (QTest::currentTestFailed()) {
        closeModals();
        return;
    }
    QTimer::singleShot(kModalWaitMs, qApp, [shown = QPointer<QWidget>(window), test = currentTest()] {
        if (!shown || !shown->isVisible()) return;
        const std::string message = describe(shown) + " is still open " +
                                    std::to_string(kModalWaitMs / 1000) + " s after the test acted on it";
        if (currentTest() == test)
            QTest::qFail(message.c_str(), __FILE__, __LINE__);
        else
            qWarning("%s", message.c_str());
        closeModals();
    });
}

}  // namespace

void detail::whenModalShown(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted, act, waited, test = currentTest()] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !wanted(modal)) {
            if (waited->elapsed() < kModalWaitMs) return;
            // Nothing to act on: the test's own checks say what did not show. A watcher that lived on
            // would act on a window of a later test.
            timer->stop();
            timer->deleteLater();
            if (currentTest() == test)
                qWarning("no awaited modal window showed within %d s", kModalWaitMs / 1000);
            return;
        }
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> shown = modal;
        act(modal);
        if (shown) boundTheWindow(shown);
    });
    timer->start();
}

void whenModalShown(std::function<void(QWidget*)> act) {
    detail::whenModalShown([](QWidget*) { return true; }, std::move(act));
}

QList<int> detailRowColonsX(const LogTextBox& box) {
    static const QRegularExpression row("^[^\t]+\t{1,4}: ");
    QList<int> xs;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        const QString line = box.logText(b.position(), b.position() + b.length() - 1);
        if (!row.match(line).hasMatch()) continue;
        QTextCursor c(b);
        c.setPosition(b.position() + int(b.text().indexOf(u':', line.indexOf(u'\t'))));
        xs << box.cursorRect(c).left();
    }
    return xs;
}

}  // namespace nimbrel::test
