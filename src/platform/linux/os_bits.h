#pragma once
// Whether the running kernel is 64-bit, also when this program is a 32-bit build.
#include <sys/utsname.h>

#include <cstring>

namespace platform::lx {

inline bool kernelIs64Bit() {
    if constexpr (sizeof(void*) == 8) return true;
    struct utsname u;
    if (uname(&u) != 0) return false;
    const char* m = u.machine;
    return std::strcmp(m, "x86_64") == 0 || std::strcmp(m, "aarch64") == 0 ||
           std::strncmp(m, "ppc64", 5) == 0 || std::strcmp(m, "s390x") == 0 || std::strcmp(m, "riscv64") == 0;
}

}  // namespace platform::lx
