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
// Every personal value the latest run showed and this workstation's own names, with the placeholders of
// the newest map in the Logs folder, so a value keeps its placeholder from run to run.
Redaction RunRedaction(App& app);
// "NB-<stamp>.map.txt" in the Logs folder.
std::string RedactionMapPath(const App& app, std::string_view stamp);
// Writes the map beside the latest saved log, replacing it whole. Returns why it was not written (empty
// when it was, or when no log was saved, which has no map).
std::string WriteRedactionMap(App& app, const Redaction& redaction);

}  // namespace modOutlook
}  // namespace nimbrel
