#include <sys/resource.h>

#include <charconv>
#include <cmath>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/os_bits.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

// The byte count of a "Name:   1234 kB" line of /proc/meminfo or /proc/<pid>/status.
std::optional<uint64_t> kilobyteField(std::string_view text, std::string_view name) {
    std::optional<uint64_t> found;
    lx::forEachLine(text, [&](std::string_view line) {
        if (found || line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != ':')
            return;
        const std::string_view rest = lx::trim(line.substr(name.size() + 1));
        uint64_t kb = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
        if (ec == std::errc() && end != rest.data()) found = kb * 1024;
    });
    return found;
}

// The user address space a process of this build gets from the kernel.
uint64_t addressSpace() {
    if constexpr (sizeof(void*) == 8) {
#if defined(__aarch64__)
        return uint64_t{1} << 48;
#else
        return uint64_t{1} << 47;  // x86-64 with four-level page tables: 128 TiB
#endif
    } else {
        // A 32-bit process: all of 4 GiB under a 64-bit kernel, 3 GiB under a 32-bit one.
        return lx::kernelIs64Bit() ? uint64_t{1} << 32 : uint64_t{3} << 30;
    }
}

}  // namespace

LinuxMemory::LinuxMemory(std::string procRoot) : root_(std::move(procRoot)) {}

std::optional<MemorySnapshot> LinuxMemory::parseMeminfo(std::string_view meminfo) {
    const auto total = kilobyteField(meminfo, "MemTotal");
    if (!total) return std::nullopt;
    MemorySnapshot s;
    s.totalPhysical = *total;
    if (auto available = kilobyteField(meminfo, "MemAvailable")) {
        s.availablePhysical = *available;
    } else {
        // Kernels before 3.14 do not estimate it; free memory plus the caches is the classic figure.
        s.availablePhysical = kilobyteField(meminfo, "MemFree").value_or(0) +
                              kilobyteField(meminfo, "Buffers").value_or(0) +
                              kilobyteField(meminfo, "Cached").value_or(0);
    }
    if (s.availablePhysical > s.totalPhysical) s.availablePhysical = s.totalPhysical;
    if (s.totalPhysical > 0)
        s.memoryLoad = static_cast<uint32_t>(
            std::lround(100.0 * static_cast<double>(s.totalPhysical - s.availablePhysical) /
                        static_cast<double>(s.totalPhysical)));
    s.totalPageFile = kilobyteField(meminfo, "CommitLimit").value_or(0);
    const uint64_t committed = kilobyteField(meminfo, "Committed_AS").value_or(0);
    s.availablePageFile = committed < s.totalPageFile ? s.totalPageFile - committed : 0;
    return s;
}

std::optional<MemorySnapshot> LinuxMemory::snapshot() {
    const auto meminfo = lx::readWholeFile(root_ + "/meminfo");
    if (!meminfo) return std::nullopt;
    auto s = parseMeminfo(*meminfo);
    if (!s) return std::nullopt;

    s->totalVirtual = addressSpace();
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < s->totalVirtual)
        s->totalVirtual = limit.rlim_cur;
    if (const auto status = lx::readWholeFile(root_ + "/self/status")) {
        const uint64_t used = kilobyteField(*status, "VmSize").value_or(0);
        s->availableVirtual = used < s->totalVirtual ? s->totalVirtual - used : 0;
    }
    return s;
}

}  // namespace platform
