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
    std::string logsFolder;
};

}  // namespace nimbrel
