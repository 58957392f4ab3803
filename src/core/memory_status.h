#pragma once
// One snapshot of the platform's memory status, and byte counts formatted for people.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/memory.h"

namespace platform {
class Locale;
}

namespace nimbrel {

// The kinds of memory the status reports figures for.
enum class MemoryType { Physical = 0, PageFile = 1, Virtual = 2 };

class CMemoryStatus {
public:
    // Takes its snapshot now.
    CMemoryStatus(platform::MemoryStatusSource& source, platform::Locale& locale);

    // A new snapshot; false (every figure 0) when the platform call failed.
    bool Refresh();
    // The figures of one kind; nothing for a value outside MemoryType.
    std::optional<uint64_t> Total(MemoryType eMemoryType) const;
    std::optional<uint64_t> Available(MemoryType eMemoryType) const;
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
