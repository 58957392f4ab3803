#include "platform/linux/backends.h"

namespace platform {

// Office and Windows version resources do not exist here: every product reads as absent.
std::optional<std::string> LinuxOffice::applicationVersion(const std::string&) { return std::nullopt; }

std::string LinuxOffice::fileVersion(const std::string&) { return {}; }

}  // namespace platform
