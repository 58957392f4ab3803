#include <windows.h>

#include "platform/windows/backends.h"

namespace platform {

std::optional<MemorySnapshot> WindowsMemory::snapshot() {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return std::nullopt;
    MemorySnapshot s;
    s.memoryLoad = m.dwMemoryLoad;
    s.totalPhysical = m.ullTotalPhys;
    s.availablePhysical = m.ullAvailPhys;
    s.totalPageFile = m.ullTotalPageFile;
    s.availablePageFile = m.ullAvailPageFile;
    s.totalVirtual = m.ullTotalVirtual;
    s.availableVirtual = m.ullAvailVirtual;
    return s;
}

}  // namespace platform
