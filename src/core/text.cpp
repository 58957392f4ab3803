#include "core/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/failure.h"

namespace nimbrel {

std::string Yyyymmdd(const platform::LocalTime& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", t.year, t.month, t.day);
    return b;
}

std::string Hhnnss(const platform::LocalTime& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%02d%02d", t.hour, t.minute, t.second);
    return b;
}

std::string Mmddyyyy(const platform::LocalTime& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%02d%04d", t.month, t.day, t.year);
    return b;
}

std::string Row(std::string_view label, int tabs, std::string_view value) {
    std::string r;
    r.reserve(label.size() + tabs + value.size() + 4);
    r.append(label).append(static_cast<size_t>(tabs), '\t').append(": ").append(value).append("\r\n");
    return r;
}

long long LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long n = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), n);
    (void)ptr;
    return ec == std::errc() ? n : 0;
}

double ToNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string_view core = text.substr(b, e - b);
    if (!core.empty() && core.front() == '+') core.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(core.data(), core.data() + core.size(), v);
    if (core.empty() || ec != std::errc() || ptr != core.data() + core.size() || !std::isfinite(v))
        platform::raise(platform::err::kTypeMismatch, "Type mismatch");
    return v;
}

int ToWholeNumber(std::string_view text) {
    const double v = std::nearbyint(ToNumber(text));  // the default rounding mode rounds halves to even
    if (v < -32768 || v > 32767) platform::raise(platform::err::kOverflow, "Overflow");
    return static_cast<int>(v);
}

}  // namespace nimbrel
