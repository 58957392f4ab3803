// The check-IP page and the HTTP answers come from outside: their parsing must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "sessionlog/connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string ip = nimbrel::ParseCheckIp(text);
    if (ip != "Error" && text.find(ip) == std::string_view::npos) __builtin_trap();
    nimbrel::LeadingNumber(text);
    return 0;
}
