#pragma once
// E-mailing the latest Session Log.
#include <string>

#include "platform/mail.h"

namespace nimbrel {
class App;
class Redaction;
namespace modOutlook {
// The Email menu command: decides whether to send, asks when needed, composes the introduction. The
// copies sent are the redacted ones when RedactOn(app).
void EmailMenu(App& app);
// The same with the choice of the Email Preview window's check box.
void EmailMenu(App& app, bool hidePersonalDetails);
// A mail program is set up: SMTP with a named server (on Linux always), or Outlook while the last run's
// Outlook row is not "Not installed". Without one the Email command does nothing at all.
bool MailProgramSetUp(App& app);
// The Email command would do something now: a mail program set up, no send under way.
bool EmailAvailable(App& app);
// AutoSend=1 (and no other value): a run ends with the Email command, which then sends without asking
// and without an introduction.
bool AutoSendOn(App& app);
// "modOutlook.SendEmail": sends the two saved files of attachmentBase (".log", ".rtf"), or with
// hidePersonalDetails their redacted copies made from the document (the body's log too), after writing
// the map of placeholders beside the saved log. Its outcome is in the status bar and in app.email.
void SendEmail(App& app, const std::string& attachmentBase, const std::string& introduction,
               bool hidePersonalDetails = false);
// The signature line that ends every message.
std::string Signature();
// A message's text: the introduction, the log, and the signature on a line of its own (a log ends with
// its closing rule and no line end).
std::string MessageBody(const std::string& introduction, const std::string& log);
// The subject of a message: "Brindle Works Nimbrel Log - " and the stamp of the saved pair (nothing when
// this run's log was not saved).
std::string Subject(App& app);
// "Good morning", "Good afternoon" or "Good evening" for an hour of 0 to 23.
std::string Greeting(int hour);
// The introduction of a message sent from the menu, for that hour.
std::string Introduction(int hour);
// The recipient: EmailTo when set, else the setting's default (the vendor's support address).
std::string Recipient(App& app);
// The mail server of the settings file's optional Mail section, with its defaults. With hidden (the
// values of the hidden copies) the greeting and the default sender name no one.
platform::MailServer MailServerSettings(App& app, const Redaction* hidden = nullptr);
// The status bar text of a send's outcome.
std::string OutcomeText(platform::MailFailure failure);
}  // namespace modOutlook
}  // namespace nimbrel
