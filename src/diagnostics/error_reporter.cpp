#include "diagnostics/error_reporter.h"

#include <string>

#include "core/app.h"
#include "core/machine_facts.h"
#include "core/procedure.h"
#include "core/text.h"
#include "diagnostics/file_helpers.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace nimbrel::modErrorHandler {

namespace {
const std::string kDashes125(125, '-');

// One line of a record: the label, then the value, then CR LF. The record's labels are padded to the
// common width of nineteen characters, so the values start in one column.
void line(std::string& r, std::string_view label, std::string_view value, size_t width = 19) {
    r.append(label);
    if (label.size() < width) r.append(width - label.size(), ' ');
    r.append(value).append("\r\n");
}

void softwareBlock(std::string& r, const ReportFacts& f) {
    r += "== Software Details ==\r\n";
    line(r, "Software Name:", f.productName);
    line(r, "App Executable:", f.executable);
    line(r, "App Path:", f.programFolder);
}

// The fallback record names the operating system before the processor.
void computerBlock(std::string& r, const ReportFacts& f, bool osFirst) {
    r += "\r\n== Computer Details ==\r\n";
    if (osFirst) line(r, "OS Name:", f.osName);
    line(r, "Processor Info:", f.processor);
    if (!osFirst) line(r, "OS Name:", f.osName);
    line(r, "Computer\\User:", f.user);
    line(r, "Computer Date:", f.reportTime);
}

void tailBlocks(std::string& r, const ReportFacts& f) {
    r += "\r\n== Connection Details ==\r\n";
    line(r, "IP Address:", f.ipAddress);
    line(r, "Domain Name:", f.domainName);
    r += "\r\n== Memory Details ==\r\n";
    line(r, "Total Memory:", f.totalMemory);
    line(r, "Available Memory:", f.availableMemory);
    line(r, "Memory Load:", f.memoryLoad + "%");
    r += "\r\n== Office Details ==\r\n";
    line(r, "Excel Version:", f.excelVersion);
    line(r, "Outlook Version:", f.outlookVersion);
    r += "\r\n== Error Details ==\r\n";
    line(r, "Module/Function:", f.procedure);
    line(r, "Line Number:", f.line);
    line(r, "Error Number:", f.number);
    r += "Error Description: " + f.description;
}
}  // namespace

std::string ErrorRecord(const ReportFacts& f) {
    std::string r;
    if (!f.trace.empty()) line(r, "Last Trace:", f.trace);
    softwareBlock(r, f);
    computerBlock(r, f, false);
    tailBlocks(r, f);
    if (!f.extra.empty()) r += "\r\n" + f.extra;
    return r;
}

std::string FallbackRecord(const ReportFacts& f) {
    std::string r = "\r\n";
    softwareBlock(r, f);
    computerBlock(r, f, true);
    tailBlocks(r, f);
    return r;
}

std::string Summary(const ReportFacts& f) {
    // The question box's shorter form: short labels, but the processor and memory rows keep the
    // record's width.
    std::string r = "== Software Details ==\r\n";
    line(r, "Software Name: ", f.productName, 0);
    line(r, "App Executable: ", f.executable, 0);
    line(r, "App Path: ", f.programFolder, 0);
    r += "\r\n== Computer Details ==\r\n";
    line(r, "Processor Info:", f.processor);
    line(r, "OS Name: ", f.osName, 0);
    line(r, "Computer\\User: ", f.user, 0);
    line(r, "Computer Date: ", f.reportTime, 0);
    r += "\r\n== Memory Details ==\r\n";
    line(r, "Total Memory:", f.totalMemory);
    line(r, "Available Memory:", f.availableMemory);
    line(r, "Memory Load:", f.memoryLoad + "%");
    r += "\r\n== Error Details ==\r\n";
    line(r, "Module/Function: ", f.procedure, 0);
    line(r, "Line Number: ", f.line, 0);
    line(r, "Error Number: ", f.number, 0);
    r += "Error Description: " + f.description;
    return r;
}

std::string AnswerName(int a) {
    switch (a) {
        case answer::kOK:
            return "vbOK";
        case answer::kAbort:
            return "vbAbort";
        case answer::kRetry:
            return "vbRetry";
        case answer::kIgnore:
            return "vbIgnore";
        default:
            return {};
    }
}

namespace {
// The program folder as start-up fixed it, or as the platform says before start-up got that far.
std::string programFolder(App& app) {
    return app.facts.programFolder.empty() ? app.platform.system.programFolder() : app.facts.programFolder;
}

// The picture of the program and the computer every report carries.
ReportFacts gatherFacts(App& app, const platform::LocalTime& now) {
    ReportFacts f;
    auto& sys = app.platform.system;
    f.productName = App::productName();
    f.executable = sys.executableDisplayName();
    f.programFolder = programFolder(app);
    f.processor = app.facts.processorDescription;
    f.osName = app.facts.osName;
    f.user = DomainUser(app);
    f.reportTime = app.platform.locale.formatDateTime(now);
    // A value not available yet is written as empty text.
    quietly([&] { f.ipAddress = LocalIpAddress(app); });
    f.domainName = sys.domainName();
    if (app.memory) {
        f.totalMemory = app.memory->FormatBytes(app.memory->Total(MemoryType::Physical).value_or(0));
        f.availableMemory = app.memory->FormatBytes(app.memory->Available(MemoryType::Physical).value_or(0));
        f.memoryLoad = std::to_string(app.memory->Load());
    }
    f.excelVersion = app.probes.office.excel;
    f.outlookVersion = app.probes.office.outlook;
    return f;
}
}  // namespace

int ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                const platform::Failure& failure, ScreenshotTally* tally) {
    const platform::LocalTime now = app.platform.clock.now();
    ReportFacts f = gatherFacts(app, now);
    f.trace = app.stack.StackTrace();
    f.procedure = App::productName() + "." + std::string(procedure);
    f.line = std::to_string(failure.line());
    f.number = std::to_string(failure.number());
    f.description = failure.description();
    f.extra = std::string(extra);
    return WriteErrorLog(app, Summary(f), ErrorRecord(f), now, true, buttons, f, tally);
}

std::string RepeatsText(long long repeats, int answer) {
    return "Repeated:          " + std::to_string(repeats) + (repeats == 1 ? " more time" : " more times") +
           " in a row after the record before this one, each answered " + AnswerName(answer) +
           " without asking; the description above is the last one's";
}

void ReportRepeats(App& app, std::string_view procedure, const platform::Failure& last, long long repeats,
                   int answer) {
    const platform::LocalTime now = app.platform.clock.now();
    ReportFacts f = gatherFacts(app, now);
    f.trace = app.stack.StackTrace();
    f.procedure = App::productName() + "." + std::string(procedure);
    f.line = std::to_string(last.line());
    f.number = std::to_string(last.number());
    f.description = last.description();
    f.extra = RepeatsText(repeats, answer);
    WriteErrorLog(app, Summary(f), ErrorRecord(f), now, false, Buttons::AbortRetryIgnore, f);
}

std::string ScreenshotSkipped(App& app, const std::string& procedure, const std::string& screenshot,
                              const platform::LocalTime& time, ScreenshotTally* tally) {
    const std::string label = "Screenshot:        not saved: ";
    if (tally) {
        const int taken = tally->taken[Yyyymmdd(time) + " " + procedure];
        if (taken >= kScreenshotsPerProcedure)
            return label + "the first " + std::to_string(kScreenshotsPerProcedure) +
                   " of this procedure today were kept";
    }
    // Today's screenshots of this computer, by name: the stem up to the date, then the time.
    const std::string pattern =
        screenshot.substr(0, screenshot.size() - std::string("hhnnss.bmp").size()) + "*.bmp";
    int today = 0;
    for (const auto& entry : app.platform.fs.find(pattern))
        if (!(entry.attributes & platform::attr::kDirectory)) ++today;
    if (today >= kScreenshotsPerDay)
        return label + "the folder holds today's " + std::to_string(kScreenshotsPerDay) + " already";
    return {};
}

namespace {
// Clears the freeze on every way out of the error log writer.
struct Freeze {
    explicit Freeze(App& a) : app(a), was(a.stack.TraceFrozen) { app.stack.TraceFrozen = true; }
    ~Freeze() { app.stack.TraceFrozen = was; }  // a report made inside a report keeps the outer freeze
    App& app;
    bool was;
};

// The error log could not be written: the message log gets the failure and the record it was writing,
// so no error record is lost.
int writeFallback(App& app, const ReportFacts& facts, const platform::Failure& inner,
                  const std::string& record, int answerCode) {
    ReportFacts fb = facts;
    fb.procedure = App::productName() + ".modErrorHandler.WriteErrorLog";
    fb.line = std::to_string(inner.line());
    fb.number = std::to_string(inner.number());
    fb.description = inner.description();
    WriteMessageLog(app, FallbackRecord(fb) + "\r\n\r\n" + record);
    SetBusyPointer(app, false);
    return answerCode;
}
}  // namespace

int WriteErrorLog(App& app, const std::string& summary, const std::string& recordIn,
                  const platform::LocalTime& time, bool ask, Buttons buttons, const ReportFacts& facts,
                  ScreenshotTally* tally) {
    Freeze freeze(app);
    int answerCode = answer::kNone;
    std::string record = recordIn;
    try {
        app.platform.eventLog.writeError(App::productName(), record);

        const std::string folder = app.join(facts.programFolder, "Logs") + app.sep();
        if (!DirectoryExists(app, folder)) CreateFolder(app, folder);

        const std::string computer = app.platform.system.computerName();
        const std::string stem = folder + App::kProductCode + "-ErrorLog-" + computer + "-";
        const std::string errorLog = stem + Yyyymmdd(time) + ".txt";
        const std::string screenshot = stem + Yyyymmdd(time) + "-" + Hhnnss(time) + ".bmp";

        if (ask) {
            MessageBox box{summary + "\r\n\r\nPlease report any persistent errors to the developer.",
                           "Unexpected Error Encountered", buttons, Icon::Critical, 2};
            answerCode = app.ui.messageBox(box);
            const std::string name = AnswerName(answerCode);
            if (!name.empty()) record += "\r\nstrReponse:          " + name;
        }

        std::string skipped;
        if (ask) {
            quietly([&] { skipped = ScreenshotSkipped(app, facts.procedure, screenshot, time, tally); });
            if (!skipped.empty()) record += "\r\n" + skipped;
        }

        const std::string text = FileExists(app, errorLog) ? "\r\n" + kDashes125 + "\r\n" + record : record;
        app.platform.fs.appendOwnText(errorLog, text + "\r\n");
        if (ask && skipped.empty()) {
            SaveScreenshot(app, screenshot);
            if (tally) ++tally->taken[Yyyymmdd(time) + " " + facts.procedure];
        }
        SetBusyPointer(app, false);
        return answerCode;
    } catch (const platform::Failure& e) {
        return writeFallback(app, facts, e, record, answerCode);
    } catch (const std::exception& e) {
        return writeFallback(app, facts, platform::Failure(platform::err::kInternal, e.what()), record,
                             answerCode);
    } catch (...) {
        return writeFallback(app, facts, platform::Failure(platform::err::kInternal, "Internal error"),
                             record, answerCode);
    }
}

void WriteMessageLog(App& app, const std::string& message) {
    quietly([&] {
        const platform::LocalTime now = app.platform.clock.now();
        const std::string record =
            "Message:     " + message + "\r\nDate & Time: " + app.platform.locale.formatDateTime(now);
        const std::string name = "MessageLog-" + app.facts.computerName + "-" + Mmddyyyy(now) + ".txt";
        // The program folder first; a folder that refuses it falls back to the user's own state folder.
        const std::string bases[] = {programFolder(app), app.platform.system.userStateFolder()};
        for (const std::string& base : bases) {
            if (base.empty()) continue;
            bool written = false;
            quietly([&] {
                const std::string folder = app.join(base, "MessageLog") + app.sep();
                if (!DirectoryExists(app, folder)) CreateFolder(app, folder);
                const std::string file = folder + name;
                const std::string text =
                    FileExists(app, file) ? std::string(20, '-') + "\r\n" + record : record;
                app.platform.fs.appendOwnText(file, text + "\r\n");
                written = true;
            });
            if (written) break;
        }
    });
    SetBusyPointer(app, false);
}

void SaveScreenshot(App& app, const std::string& path) {
    quietly([&] {
        PumpMessages(app);
        app.ui.saveScreenshot(path);
        PumpMessages(app);
    });
}

void PumpMessages(App& app) { app.ui.pumpEvents(); }

void SetBusyPointer(App& app, bool busy) { app.ui.setBusyPointer(busy); }

void ShowFatalError(App& app, const std::string& description) {
    app.ui.messageBox(MessageBox{description, "Error Encountered", Buttons::OK, Icon::Critical, 1});
}

int Reporter::ReportError(App& app, std::string_view procedure, std::string_view extra, Buttons buttons,
                          const platform::Failure& failure) {
    return modErrorHandler::ReportError(app, procedure, extra, buttons, failure, &screenshots_);
}

void Reporter::ReportRepeats(App& app, std::string_view procedure, const platform::Failure& last,
                             long long repeats, int answer) {
    modErrorHandler::ReportRepeats(app, procedure, last, repeats, answer);
}

void Reporter::ShowFatalError(App& app, const std::string& description) {
    modErrorHandler::ShowFatalError(app, description);
}

}  // namespace nimbrel::modErrorHandler
