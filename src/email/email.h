#pragma once
// E-mailing the latest Session Log.
#include <string>

namespace nimbrel {
class App;
namespace modOutlook {
// The Email menu command: decides whether to send, asks when needed, composes the introduction.
void EmailMenu(App& app);
// "modOutlook.SendEmail": sends the two saved files of attachmentBase (".log", ".rtf").
void SendEmail(App& app, const std::string& attachmentBase, const std::string& introduction);
// "Good morning", "Good afternoon" or "Good evening" for an hour of 0 to 23.
std::string Greeting(int hour);
// The recipient: EmailTo when set, else the vendor's support address with its display name.
std::string Recipient(App& app);
}  // namespace modOutlook
}  // namespace nimbrel
