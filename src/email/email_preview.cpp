#include "email/email_preview.h"

#include "core/app.h"
#include "core/log_files.h"
#include "email/email.h"
#include "email/redacted_mail.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace nimbrel {

EmailPreviewPresenter::EmailPreviewPresenter(App& app) : app_(app), hide_(modOutlook::RedactOn(app)) {
    canSend_ = modOutlook::MailProgramSetUp(app);
    if (!canSend_) {
        std::string ini = app.facts.settingsPath;
        if (const size_t cut = ini.find_last_of("/\\"); cut != std::string::npos) ini = ini.substr(cut + 1);
        noMailNote_ =
            "No mail program is set up, so this message cannot be sent from here. To set one up, "
            "install Outlook, or name an SMTP server as SmtpUrl in the [Mail] section of " +
            ini + ". Meanwhile you can attach the log files to a message of your own.";
    }
    compose();
}

bool EmailPreviewPresenter::showLogFiles() {
    showFilesProblem_.clear();
    const std::string stamp = app_.run.logStamp;
    const bool saved = !stamp.empty() && app_.run.saveFailure.empty();
    const std::string target = saved ? SavedLogBasePath(app_, stamp) + ".log" : app_.facts.logsFolder;
    if (app_.platform.fs.showInFileManager(target)) return true;
    showFilesProblem_ =
        "No file manager could be opened. The log files are in " + app_.facts.logsFolder + ".";
    return false;
}

void EmailPreviewPresenter::setHidePersonalDetails(bool hide) {
    if (hide == hide_) return;
    hide_ = hide;
    compose();
}

void EmailPreviewPresenter::compose() {
    using namespace modOutlook;
    recipient_ = Recipient(app_);
    subject_ = Subject(app_);
    const std::string introduction = AutoSendOn(app_) ? "" : Introduction(app_.platform.clock.now().hour);
    attachments_.clear();
    attachmentsNote_.clear();

    const RedactedCopies copies = hide_ ? MakeHiddenCopies(app_).copies : Redact(app_.run.log, Redaction{});
    document_ = copies.document;
    body_ = MessageBody(introduction, copies.log);

    const std::string stamp = app_.run.logStamp;
    if (stamp.empty()) {
        attachmentsNote_ = "No attachments: no log was saved in this session.";
        return;
    }
    if (!app_.run.saveFailure.empty()) {
        attachmentsNote_ = "No attachments: the log was not saved.";
        return;
    }
    const std::string name = SavedLogBaseName(stamp);
    if (hide_) {
        attachments_.push_back({name + ".log", copies.log, false});
        attachments_.push_back({name + ".rtf", copies.rtf, true});
        return;
    }
    // Shown whole, the attachments are the saved files themselves, as they will be attached.
    const std::string base = SavedLogBasePath(app_, stamp);
    try {
        attachments_.push_back({name + ".log", app_.platform.fs.readOwnFile(base + ".log"), false});
        attachments_.push_back({name + ".rtf", app_.platform.fs.readOwnFile(base + ".rtf"), true});
    } catch (const platform::Failure& f) {
        attachments_.clear();
        attachmentsNote_ = "No attachments: the log files could not be read: " + f.description();
    }
}

bool EmailPreviewPresenter::send() {
    if (!canSend_) return false;
    const int before = app_.email.attempts;
    modOutlook::EmailMenu(app_, hide_);
    return app_.email.attempts != before;
}

}  // namespace nimbrel
