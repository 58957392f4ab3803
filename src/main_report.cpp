// nimbrel-report: one processing run without windows. Prints the plain Session Log on standard output,
// saves the two files as the desktop program does, and answers every error question with Ignore once its
// record is written.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compare/compare_command.h"
#include "compare/log_reader.h"
#include "core/app.h"
#include "core/app_config.h"
#include "diagnostics/error_reporter.h"
#include "email/redacted_mail.h"
#include "mainwindow/main_presenter.h"
#include "platform/host.h"
#include "sessionlog/report_json.h"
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
    // The terminal shows the log alone: the count of changes since the last one is not worked out.
    bool showsChangesStatus() const override { return false; }

    bool shown = false;
};

void usage(std::FILE* to) {
    std::fprintf(
        to,
        "Usage: nimbrel-report [noprocessing] [--json [FILE]] [--redact]\n"
        "       nimbrel-report --compare OLD.log NEW.log [--all]\n"
        "Writes one Session Log of this workstation: prints it on standard output and saves\n"
        "NB-<stamp>.log and NB-<stamp>.rtf in the Logs folder, as the desktop program does.\n"
        "Settings come from Nimbrel.ini beside the program. Errors are recorded in the error\n"
        "log and answered with Ignore.\n"
        "\n"
        "  --help       show this text\n"
        "  --version    show the version\n"
        "  --json       print the report as one JSON document instead of the text\n"
        "  --json FILE  also write the report as JSON to FILE (replaced whole, never half-written)\n"
        "  --redact     print (and write as JSON) the report with the personal details hidden:\n"
        "               names of the computer, user, domain and company, addresses, paths' user\n"
        "               folders become placeholders such as computer-1; the saved pair stays whole\n"
        "               and NB-<stamp>.map.txt beside it says what each placeholder stands for;\n"
        "               an e-mail (AutoSend=1) sends the hidden copies\n"
        "  --compare OLD.log NEW.log\n"
        "               print one line per row that differs between two saved logs,\n"
        "               \"section / label: old \xE2\x86\x92 new\"; rows that change on every run (the\n"
        "               session date, timers, available and free memory, memory load) are left out\n"
        "  --all        with --compare: those rows too\n"
        "\n"
        "With AutoSend=1 the log is e-mailed (see the Mail section in README.md) and the\n"
        "outcome is printed on standard error.\n"
        "\n"
        "Exit status: 0 when the log was saved (and, with AutoSend, e-mailed), 1 when it was\n"
        "not, 2 when it could not be written to standard output (or the JSON file could not be\n"
        "written) and when an option or word is not one of the above.\n"
        "With --compare: 0 when nothing differs, 1 when something does, 2 when a file cannot be\n"
        "read or is not a session log.\n");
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
            usage(stdout);
            return outputWritten() ? 0 : 2;
        }
        if (a == "--version") {
            std::printf("nimbrel-report %s\n", nimbrel::App::fullVersion().c_str());
            return outputWritten() ? 0 : 2;
        }
    }
    // --compare OLD NEW [--all]: no run, only the two saved logs.
    if (std::find(args.begin(), args.end(), "--compare") != args.end()) {
        bool all = false;
        std::vector<std::string> files;
        bool seen = false, stray = false;
        for (const auto& a : args) {
            if (a == "--compare")
                seen = true;
            else if (a == "--all")
                all = true;
            else if (seen)
                files.push_back(a);
            else
                stray = true;  // a run's words have no place in a comparison
        }
        if (stray || files.size() != 2) {
            std::fprintf(stderr, "nimbrel-report: --compare takes two saved logs: OLD.log NEW.log\n");
            return 2;
        }
        const auto inputs = platform::makeHostPlatform({});
        const auto r = nimbrel::RunCompareCommand(inputs->get().fs, files[0], files[1], all);
        std::fwrite(r.out.data(), 1, r.out.size(), stdout);
        std::fputs(r.err.c_str(), stderr);
        return outputWritten() ? r.exitCode : 2;
    }
    // --redact: every copy that leaves the program hides the personal details.
    bool redact = false;
    if (std::find(args.begin(), args.end(), "--redact") != args.end()) {
        redact = true;
        args.erase(std::remove(args.begin(), args.end(), "--redact"), args.end());
    }
    // --json [FILE]: the next word is the file unless it is an option or the command word ("-" is
    // standard output).
    bool json = false;
    std::string jsonFile;
    for (size_t i = 0; i < args.size();) {
        std::string a = args[i];
        if (a.rfind("--json=", 0) == 0) {
            json = true;
            jsonFile = a.substr(7);
            args.erase(args.begin() + static_cast<long>(i));
        } else if (a == "--json") {
            json = true;
            args.erase(args.begin() + static_cast<long>(i));
            if (i < args.size() && !args[i].empty() && (args[i][0] != '-' || args[i] == "-") &&
                args[i] != "noprocessing") {
                jsonFile = args[i];
                args.erase(args.begin() + static_cast<long>(i));
            }
        } else {
            ++i;
        }
    }
    if (jsonFile == "-") jsonFile.clear();
    // What is left is the command word. An option we do not know is a typing mistake: a whole run
    // under it would hide that.
    for (const auto& a : args) {
        if (a.starts_with('-')) {
            std::fprintf(stderr, "nimbrel-report: unknown option: %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // The one command word is noprocessing; any other word ("compare" for --compare) is a mistake too.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i == 0 && args[i] == "noprocessing") continue;
        std::fprintf(stderr, "nimbrel-report: unknown word: %s (the only command word is noprocessing)\n",
                     args[i].c_str());
        usage(stderr);
        return 2;
    }
    const auto backend = platform::makeHostPlatform(args);
    platform::Platform& host = backend->get();
    TerminalUi ui;
    nimbrel::modErrorHandler::Reporter reporter;
    nimbrel::App app(host, ui, reporter, nimbrel::AppConfig::fromEnvironment(host.system));
    nimbrel::MainPresenter controller(app);
    app.email.alwaysRedact = redact;
    nimbrel::modStartup::Main(app);
    if (!ui.shown) return 1;
    controller.Form_Activate();
    std::string text = app.run.log.plainText();
    if (redact) {
        const nimbrel::modOutlook::HiddenCopies hidden = nimbrel::modOutlook::MakeHiddenCopies(app);
        text = hidden.copies.log;
        if (const std::string failure = nimbrel::modOutlook::WriteRedactionMap(app, hidden.values);
            !failure.empty())
            std::fprintf(stderr, "nimbrel-report: the map of the placeholders was not saved: %s\n",
                         failure.c_str());
    }
    bool jsonWritten = true;
    if (json) {
        const std::string doc = nimbrel::ReportJson(nimbrel::ReadSavedLog(text), nimbrel::RunFacts(app));
        if (jsonFile.empty()) {
            std::fwrite(doc.data(), 1, doc.size(), stdout);
        } else {
            try {
                // A name such as /dev/stdout is written through: what was printed goes first.
                std::fflush(stdout);
                host.fs.writeUsersFile(jsonFile, doc);
            } catch (const platform::Failure& f) {
                std::fprintf(stderr, "nimbrel-report: the JSON report was not written: %s\n",
                             f.description().c_str());
                jsonWritten = false;
            }
        }
    }
    if (!json || !jsonFile.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The saved log ends on its closing rule; a terminal's next prompt goes on a line of its own.
        if (!text.empty() && text.back() != '\n') std::fputs("\r\n", stdout);
    }
    // An AutoSend that failed is a failure of the run, said where a script's log will show it.
    const auto& email = app.email;
    if (email.tried()) {
        if (email.sent)
            std::fprintf(stderr, "nimbrel-report: %s\n", email.status.c_str());
        else
            std::fprintf(stderr, "nimbrel-report: %s (%s)\n", email.status.c_str(), email.detail.c_str());
    }
    // The saved pair stays whatever happens here: it is the log's own copy.
    if (!outputWritten() || !jsonWritten) return 2;
    if (app.facts.commandWord == "noprocessing") return 0;
    if (email.tried() && !email.sent) return 1;
    return app.run.logSaved ? 0 : 1;
}
