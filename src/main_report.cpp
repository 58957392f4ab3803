// nimbrel-report: one processing run without windows. Prints the plain Session Log on standard output,
// saves the two files as the desktop program does, and answers every error question with Ignore once its
// record is written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "diagnostics/error_reporter.h"
#include "mainwindow/main_presenter.h"
#include "platform/host.h"
#include "startup/startup.h"

namespace {

class TerminalUi : public nimbrel::WindowlessUi {
public:
    TerminalUi() { title_ = "Nimbrel"; }
    int messageBox(const nimbrel::MessageBox& box) override {
        if (box.buttons == nimbrel::Buttons::AbortRetryIgnore) {
            // The first line of the summary's error block is what a reader needs; the whole record
            // is in the error log.
            std::string what = box.text;
            auto at = what.find("Module/Function: ");
            std::string where =
                at == std::string::npos ? "" : what.substr(at + 17, what.find('\r', at) - at - 17);
            at = what.find("Error Description: ");
            std::string description =
                at == std::string::npos ? "" : what.substr(at + 19, what.find('\r', at) - at - 19);
            std::fprintf(stderr, "nimbrel-report: error in %s: %s (ignored; recorded in the error log)\n",
                         where.c_str(), description.c_str());
            return nimbrel::answer::kIgnore;
        }
        std::fprintf(stderr, "nimbrel-report: %s: %s\n", box.title.c_str(), box.text.c_str());
        if (box.buttons == nimbrel::Buttons::YesNo || box.buttons == nimbrel::Buttons::YesNoCancel)
            return nimbrel::answer::kNo;  // never send or delete anything unasked
        return nimbrel::answer::kOK;
    }
    void showMainWindow() override { shown = true; }

    bool shown = false;
};

void usage() {
    std::printf(
        "Usage: nimbrel-report [noprocessing]\n"
        "Writes one Session Log of this workstation: prints it on standard output and saves\n"
        "NB-<stamp>.log and NB-<stamp>.rtf in the Logs folder, as the desktop program does.\n"
        "Settings come from Nimbrel.ini beside the program. Errors are recorded in the error\n"
        "log and answered with Ignore.\n"
        "\n"
        "  --help       show this text\n"
        "  --version    show the version\n"
        "\n"
        "With AutoSend=1 the log is e-mailed (see the Mail section in README.md) and the\n"
        "outcome is printed on standard error.\n"
        "\n"
        "Exit status: 0 when the log was saved (and, with AutoSend, e-mailed), 1 when it was\n"
        "not, 2 when it could not be\n"
        "written to standard output.\n");
}

// Whether everything printed reached standard output; says why not on standard error. A full disk
// under "nimbrel-report > report.txt" shows only here, when the buffer is flushed.
bool outputWritten() {
    const bool written = !std::ferror(stdout) && std::fflush(stdout) == 0;
    const int e = errno;
    if (std::fclose(stdout) != 0 || !written) {
        std::fprintf(stderr, "nimbrel-report: the report could not be written to standard output: %s\n",
                     std::strerror(written ? errno : e));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            usage();
            return outputWritten() ? 0 : 2;
        }
        if (a == "--version") {
            std::printf("nimbrel-report %s\n", nimbrel::App::fullVersion().c_str());
            return outputWritten() ? 0 : 2;
        }
    }
    const auto backend = platform::makeHostPlatform(args);
    platform::Platform& host = backend->get();
    TerminalUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(host, ui, reporter, nimbrel::AppConfig::fromEnvironment(host.system));
    nimbrel::MainPresenter controller(app);
    nimbrel::modStartup::Main(app);
    if (!ui.shown) return 1;
    controller.Form_Activate();
    const std::string& text = app.run.log.plainText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    // An AutoSend that failed is a failure of the run, said where a script's log will show it.
    const auto& email = app.email;
    if (email.tried) {
        if (email.sent)
            std::fprintf(stderr, "nimbrel-report: %s\n", email.status.c_str());
        else
            std::fprintf(stderr, "nimbrel-report: %s (%s)\n", email.status.c_str(), email.detail.c_str());
    }
    // The saved pair stays whatever happens here: it is the log's own copy.
    if (!outputWritten()) return 2;
    if (app.facts.commandWord == "noprocessing") return 0;
    if (email.tried && !email.sent) return 1;
    return app.run.logSaved ? 0 : 1;
}
