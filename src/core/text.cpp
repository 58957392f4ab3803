#include "core/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/failure.h"
#include "platform/plain_text.h"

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
    r.append(label)
        .append(static_cast<size_t>(tabs), '\t')
        .append(": ")
        .append(VisibleControls(value))
        .append("\r\n");
    return r;
}

namespace {

using platform::appendUtf8;

bool isC1Lead(std::string_view v, size_t i) {
    return static_cast<unsigned char>(v[i]) == 0xC2 && i + 1 < v.size() &&
           static_cast<unsigned char>(v[i + 1]) >= 0x80 && static_cast<unsigned char>(v[i + 1]) <= 0x9F;
}
bool isControl(std::string_view v, size_t i) {
    const auto c = static_cast<unsigned char>(v[i]);
    return (c < 0x20 && c != '\t') || c == 0x7F || isC1Lead(v, i);
}
}  // namespace

std::string VisibleControls(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && !isControl(value, i)) ++i;
    if (i == value.size()) return std::string(value);
    std::string out(value.substr(0, i));
    for (; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (isC1Lead(value, i)) {
            out += "M-^";
            out += static_cast<char>((static_cast<unsigned char>(value[++i]) - 0x80) + 0x40);
        } else if (c == 0x7F) {
            out += "^?";
        } else if (c < 0x20 && c != '\t') {
            out += '^';
            out += static_cast<char>(c + 0x40);
        } else {
            out += value[i];
        }
    }
    return out;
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

std::string LowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

namespace {
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // cut short
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Windows-1252 0x80..0x9F; the five unassigned bytes become the replacement character.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::string TextAsUtf8(std::string_view bytes) {
    if (validUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

}  // namespace nimbrel
