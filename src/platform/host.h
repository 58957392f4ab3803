#pragma once
// The backends of the system the program was built for, as the entry points get them. Each backend
// folder defines makeHostPlatform; the build links the one of its system, so an entry point names no
// operating system.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class HostPlatform {
public:
    virtual ~HostPlatform() = default;
    virtual Platform& get() = 0;
};

// args: the command-line arguments after the program path, as main() has them. A backend whose
// system keeps the command line in a wider form than main() sees (Windows) reads it from there.
std::unique_ptr<HostPlatform> makeHostPlatform(std::vector<std::string> args);

}  // namespace platform
