#pragma once
// What an e-mail sends when the personal details are hidden: the redacted copies of the latest run's
// log, and the map of their placeholders kept beside the saved log.
#include <string>
#include <string_view>

#include "core/redaction.h"

namespace nimbrel {
class App;
namespace modOutlook {

// Redact=1 in the settings file's optional Mail section, or hiding asked for this whole process.
bool RedactOn(App& app);
// The set of values to hide: every personal value the latest run showed, this workstation's own names,
// the addresses and display names of the settings, with the placeholders of the newest earlier map in
// the Logs folder, so a value keeps its placeholder from run to run. Hides nothing itself.
Redaction GatherPersonalValues(App& app);

// The hidden copies of the latest run's log, and the values they were made with (which the map gives
// back). The one place the copies are made: the e-mail, its preview and nimbrel-report's --redact.
struct HiddenCopies {
    Redaction values;
    RedactedCopies copies;
};
HiddenCopies MakeHiddenCopies(App& app);

// The name an e-mail greets the server with while hiding: an address literal that names no computer.
inline constexpr const char* kHiddenGreeting = "[127.0.0.1]";
// The sender when the Mail section names none, while hiding: the placeholders of the login and the
// computer ("user-1@computer-1"), as the copies show them.
std::string HiddenDefaultSender(App& app, const Redaction& values);

// "NB-<stamp>.map.txt" in the Logs folder.
std::string RedactionMapPath(const App& app, std::string_view stamp);
// Writes the map beside the latest saved log, replacing it whole, readable by its owner only. Returns
// why it was not written (empty when it was, or when no log was saved, which has no map).
std::string WriteRedactionMap(App& app, const Redaction& redaction);

}  // namespace modOutlook
}  // namespace nimbrel
