#pragma once
// Release version texts such as 2018.1.0.52.
#include <cstddef>
#include <string_view>

namespace nimbrel::updates {

// Negative, zero or positive as a is older than, the same as or newer than b. Versions made of
// dot-separated decimal numbers compare number by number (2018.1.0.100 is newer than 2018.1.0.52; a
// missing part counts as 0). Any other text compares as text, character code by character code.
int compareVersions(std::string_view a, std::string_view b);

// True for what a release version can be: decimal numbers separated by single dots (2018.1.0.60), at most
// kMaxVersionLength characters. Such a text is safe inside a file name and an address.
inline constexpr size_t kMaxVersionLength = 64;
bool isVersionText(std::string_view text);

// True when latest names a newer release than installed; an empty latest never does.
inline bool isNewer(std::string_view latest, std::string_view installed) {
    return compareVersions(latest, installed) > 0;
}

}  // namespace nimbrel::updates
