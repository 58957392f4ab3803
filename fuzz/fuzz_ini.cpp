// Settings files are edited by hand: any text must read and update without crashing, and a value written
// must read back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/backends.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::LinuxProfile::lookup(text, "General", "EmailTo");
    const std::string updated = platform::LinuxProfile::update(text, "General", "AutoSend", "1");
    if (platform::LinuxProfile::lookup(updated, "General", "AutoSend") != "1") __builtin_trap();
    return 0;
}
