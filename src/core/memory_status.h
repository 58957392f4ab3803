#pragma once
// One snapshot of the platform's memory status, and byte counts formatted for people.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/locale.h"
#include "platform/memory.h"

namespace nimbrel {

class CMemoryStatus {
public:
    // Takes its snapshot now.
    CMemoryStatus(platform::MemoryStatusSource& source, platform::Locale& locale);

    // A new snapshot; false (every figure 0) when the platform call failed.
    bool Refresh();
    // eMemoryType: 0 physical, 1 page file, 2 virtual; nothing for any other kind.
    std::optional<uint64_t> Total(int eMemoryType) const;
    std::optional<uint64_t> Available(int eMemoryType) const;
    uint32_t Load() const { return snap_.memoryLoad; }

    std::string FormatBytes(uint64_t bytes) const;
    // The same with explicit separators (decimal, thousands).
    static std::string FormatBytes(uint64_t bytes, const std::string& decimal, const std::string& thousands);

private:
    platform::MemoryStatusSource& source_;
    platform::Locale& locale_;
    platform::MemorySnapshot snap_;
};

}  // namespace nimbrel
