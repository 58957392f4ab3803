#pragma once
// Start-up: the sequence that ends by showing the main window, and the Logs folder.
#include <string>

namespace nimbrel {

class App;

namespace modStartup {
// "modStartup.Main": the start-up sequence; ends by showing the main window.
void Main(App& app);
// The command word: the only word of the command line, else empty.
std::string CommandWord(const std::string& commandLine);

// The processor facts of every instance: "name Family n, maker" joined with "; ", the descriptions
// run together, and the clock speed of the last one.
struct ProcessorFacts {
    std::string info, description, speed;
};
// "modErrorHandler.GetCPUInfo". A failure reaches the caller's trap.
ProcessorFacts GetCPUInfo(App& app);
}  // namespace modStartup

namespace modFunctions {
// "modFunctions.CheckFolder": decides the Logs folder and creates it when missing.
void CheckFolder(App& app);
}  // namespace modFunctions

}  // namespace nimbrel
