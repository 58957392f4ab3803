// /proc/cpuinfo differs between kernels and machines: the parser must take any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/backends.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LinuxProcessors::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    platform::LinuxMemory::parseMeminfo(std::string_view(reinterpret_cast<const char*>(data), size));
    platform::LinuxRegistry::osProductName(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
