#pragma once
// Readable, stable names for the cases of parameterised suites: CTest lists the same names on every
// build, `ctest -R` selects them, and a failure says which case broke.
#include <cctype>
#include <string>
#include <string_view>

namespace nimbrel::test {

// The case's index, then its own words: letters and digits kept, every other run of characters one
// underscore (the index keeps two cases with the same words apart).
inline std::string CaseName(size_t index, std::string_view words) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (unsigned char c : words) {
        if (std::isalnum(c)) {
            if (gap) name += '_';
            name += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
        if (name.size() > 60) break;
    }
    return name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P from a function that gives a case's words.
template <class Words>
auto CaseNames(Words words) {
    return [words](const auto& info) { return CaseName(info.index, words(info.param)); };
}

}  // namespace nimbrel::test
