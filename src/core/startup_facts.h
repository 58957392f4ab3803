#pragma once
// Facts fixed by start-up.
#include <string>

namespace nimbrel {

struct StartupFacts {
    std::string computerName;
    std::string osName;
    std::string cpuDescription;
    std::string processorDescription;
    std::string processorSpeed;
    std::string commandWord;
    std::string versionText;  // major.minor
    std::string activationTimeText;
    std::string startupTimeText;
    std::string programFolder;
    std::string settingsPath;
    // Why start-up could not write the defaults into the settings file; while set, a setting the file
    // does not hold reads as its default.
    std::string settingsWriteFailure;
    std::string logsFolder;
};

}  // namespace nimbrel
