#include "platform/linux/backends.h"

namespace platform {

LinuxPlatform::LinuxPlatform(std::vector<std::string> args)
    : system(std::move(args)), accpac(fs, system), platform_{cachedProfile, registry, fs,     system,
                                                             processors,    memory,   clock,  locale,
                                                             http,          eventLog, office, accpac,
                                                             mail} {}

}  // namespace platform
