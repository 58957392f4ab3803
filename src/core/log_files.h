#pragma once
// The names of what the program saves in its Logs folder: each run's pair "NB-<stamp>.log" and
// "NB-<stamp>.rtf", beside the error logs; every one of them starts with the product code.
#include <string>
#include <string_view>

namespace nimbrel {

class App;

// "NB-<stamp>": a run's pair of files without the extension.
std::string SavedLogBaseName(std::string_view stamp);
// The same in the Logs folder.
std::string SavedLogBasePath(const App& app, std::string_view stamp);
// A saved Session Log's file name: the product code exactly first, and ".log" in any case.
bool IsSavedLogName(std::string_view name);
// A file the program wrote to its Logs folder: the product code exactly first (Clear deletes them all).
bool IsProgramLogsFile(std::string_view name);
// The search pattern of the saved logs in a folder ("nb*.log").
std::string SavedLogPattern();

}  // namespace nimbrel
