// The desktop program: the Qt windows over the core and the Linux platform.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_config.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "platform/linux/backends.h"
#include "qt/qt_ui.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    nimbrel::ensureGuiResources();
    QApplication::setWindowIcon(nimbrel::programIcon());

    // Qt has taken its own options out of the arguments by now.
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

    platform::LinuxPlatform platform(args);
    nimbrel::QtUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(platform.get(), ui, reporter, nimbrel::AppConfig::fromEnvironment(platform.system));
    nimbrel::MainPresenter controller(app);
    ui.attach(app, controller);

    nimbrel::modStartup::Main(app);
    // Start-up ends by showing the main window; without it (start-up aborted) there is nothing to run.
    if (ui.anyWindowOpen()) qapp.exec();
    ui.releaseWindows();
    return 0;
}
