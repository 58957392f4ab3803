#pragma once
// E-mailing the latest Session Log.
#include <string>

#include "platform/mail.h"

namespace nimbrel {
class App;
namespace modOutlook {
// The Email menu command: decides whether to send, asks when needed, composes the introduction.
void EmailMenu(App& app);
// AutoSend=1 (and no other value): a run ends with the Email command, which then sends without asking
// and without an introduction.
bool AutoSendOn(App& app);
// "modOutlook.SendEmail": sends the two saved files of attachmentBase (".log", ".rtf"). Its outcome is in
// the status bar and in app.email.
void SendEmail(App& app, const std::string& attachmentBase, const std::string& introduction);
// "Good morning", "Good afternoon" or "Good evening" for an hour of 0 to 23.
std::string Greeting(int hour);
// The introduction of a message sent from the menu, for that hour.
std::string Introduction(int hour);
// The recipient: EmailTo when set, else the setting's default (the vendor's support address).
std::string Recipient(App& app);
// The mail server of the settings file's optional Mail section, with its defaults.
platform::MailServer MailServerSettings(App& app);
// The status bar text of a send's outcome.
std::string OutcomeText(platform::MailFailure failure);
}  // namespace modOutlook
}  // namespace nimbrel
