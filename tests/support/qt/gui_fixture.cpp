#include "support/qt/gui_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QWidget>

#include "core/registry_readers.h"
#include "core/settings.h"
#include "qt/frmMain.h"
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

void whenModalShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

}  // namespace nimbrel::test
