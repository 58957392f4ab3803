#pragma once
// Path and folder helpers of the error reporter and the log saving. Paths use the platform's separator.
#include <string>

namespace nimbrel {
class App;

namespace modErrorHandler {
std::string AddSlash(App& app, const std::string& path);
bool CreateFolder(App& app, const std::string& path);
bool DirectoryExists(App& app, const std::string& path);
// Wildcards and names compare as on Windows: "Logs/nb*.log" finds NB-...log files.
bool FileExists(App& app, const std::string& path);
std::string GetFileTitle(App& app, const std::string& path);
bool IsDirectory(App& app, const std::string& path);
std::string StripTerminator(App& app, const std::string& text);
}  // namespace modErrorHandler
}  // namespace nimbrel
