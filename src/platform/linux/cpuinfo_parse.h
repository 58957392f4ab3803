#pragma once
// The /proc/cpuinfo parser behind LinuxProcessors, with the operating system's word size as a parameter
// (the Windows description says "Intel64" on a 64-bit system and "x86" on a 32-bit one).
#include <string_view>
#include <vector>

#include "platform/processors.h"

namespace platform::lx {

struct CpuPackage {
    ProcessorInstance info;
    bool arm = false;  // an ARM processor, whose clock /proc/cpuinfo does not give
};

std::vector<CpuPackage> parseCpuPackages(std::string_view cpuinfo, bool os64);

}  // namespace platform::lx
