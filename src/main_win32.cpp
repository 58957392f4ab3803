// The Windows desktop program: the Win32 windows over the core and the Windows platform.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_config.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "platform/host.h"
#include "startup/startup.h"
#include "win32/win32_ui.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The Windows backend reads the command line from the system, in its wide form.
    const auto backend = platform::makeHostPlatform({});
    platform::Platform& host = backend->get();
    nimbrel::win32::Win32Ui ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(host, ui, reporter, nimbrel::AppConfig::fromEnvironment(host.system));
    nimbrel::MainPresenter controller(app);
    ui.attach(app, controller);

    nimbrel::modStartup::Main(app);
    // Start-up ends by showing the main window; without it (start-up aborted) there is nothing to run.
    const int code = ui.anyWindowOpen() ? ui.run() : 0;
    ui.releaseWindows();
    return code;
}
