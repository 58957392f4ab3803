#pragma once
// Small text helpers shared by the Linux backends.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace platform::lx {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII letters only, whatever the process's locale.
inline char lowerAscii(char c) { return asciiLower(c); }

inline bool iequals(std::string_view a, std::string_view b) { return equalsIgnoringAsciiCase(a, b); }

inline bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return startsWithIgnoringAsciiCase(s, prefix);
}

// An environment variable's value; empty text when it is unset.
inline std::string nonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

inline bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    return endsWithIgnoringAsciiCase(s, suffix);
}

// Calls f(line) for every line of text, without its LF or CR LF ending.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

}  // namespace platform::lx
