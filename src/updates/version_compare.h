#pragma once
// Release version texts such as 2018.1.0.52.
#include <string_view>

namespace nimbrel::updates {

// Negative, zero or positive as a is older than, the same as or newer than b. Versions made of
// dot-separated decimal numbers compare number by number (2018.1.0.100 is newer than 2018.1.0.52; a
// missing part counts as 0). Any other text compares as text, character code by character code.
int compareVersions(std::string_view a, std::string_view b);

// True when latest names a newer release than installed; an empty latest never does.
inline bool isNewer(std::string_view latest, std::string_view installed) {
    return compareVersions(latest, installed) > 0;
}

}  // namespace nimbrel::updates
