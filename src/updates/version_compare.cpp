#include "updates/version_compare.h"

#include <algorithm>
#include <vector>

namespace nimbrel::updates {

namespace {

// The dot-separated parts of a numeric version without their leading zeros; nothing when a part is
// empty or not all digits.
bool numericParts(std::string_view text, std::vector<std::string_view>& parts) {
    if (text.empty()) return false;
    for (;;) {
        const size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty()) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
        parts.push_back(part);
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

// Two digit strings without leading zeros, of any length, as numbers.
int compareNumbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    std::vector<std::string_view> x, y;
    if (!numericParts(a, x) || !numericParts(b, y)) {
        // Character codes as unsigned bytes, as the classic text comparison orders them.
        const int c = a.compare(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const size_t n = std::max(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string_view p = i < x.size() ? x[i] : "0";
        const std::string_view q = i < y.size() ? y[i] : "0";
        if (const int c = compareNumbers(p, q)) return c;
    }
    return 0;
}

bool isVersionText(std::string_view text) {
    if (text.empty() || text.size() > kMaxVersionLength) return false;
    bool digitBefore = false;
    for (const char c : text) {
        if (c == '.') {
            if (!digitBefore) return false;
            digitBefore = false;
        } else if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return digitBefore;
}

}  // namespace nimbrel::updates
