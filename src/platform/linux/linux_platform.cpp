#include "platform/linux/backends.h"
#include "platform/linux/clock_linux.h"

namespace platform {

LinuxPlatform::LinuxPlatform(std::vector<std::string> args)
    : system(std::move(args)),
      ownClock(std::make_unique<LinuxClock>()),
      clock(*ownClock),
      accpac(fs, system),
      platform_{cachedProfile, registry, fs,       system, processors, memory, clock,
                locale,        http,     eventLog, office, accpac,     mail} {}

LinuxPlatform::~LinuxPlatform() = default;

}  // namespace platform
