#include "core/log_files.h"

#include "core/app.h"
#include "core/text.h"

namespace nimbrel {

std::string SavedLogBaseName(std::string_view stamp) {
    return std::string(App::kProductCode) + "-" + std::string(stamp);
}

std::string SavedLogBasePath(const App& app, std::string_view stamp) {
    return app.join(app.facts.logsFolder, SavedLogBaseName(stamp));
}

bool IsProgramLogsFile(std::string_view name) { return name.starts_with(App::kProductCode); }

bool IsSavedLogName(std::string_view name) {
    return name.size() >= 4 && IsProgramLogsFile(name) && LowerAscii(name.substr(name.size() - 4)) == ".log";
}

std::string SavedLogPattern() { return LowerAscii(App::kProductCode) + "*.log"; }

}  // namespace nimbrel
