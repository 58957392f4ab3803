#pragma once
// The platform's memory status: the seven figures of one snapshot.
#include <cstdint>
#include <optional>

namespace platform {

struct MemorySnapshot {
    uint32_t memoryLoad = 0;  // percent of physical memory in use
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPageFile = 0;      // commit limit
    uint64_t availablePageFile = 0;  // commit limit not yet committed
    uint64_t totalVirtual = 0;       // the process's own address space
    uint64_t availableVirtual = 0;   // of it, not reserved or committed
};

class MemoryStatusSource {
public:
    virtual ~MemoryStatusSource() = default;
    // Nothing when the platform call fails.
    virtual std::optional<MemorySnapshot> snapshot() = 0;
};

}  // namespace platform
