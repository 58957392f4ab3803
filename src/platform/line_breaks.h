#pragma once
// Whether a text would end a line early in a file or a header made of lines.
#include <string_view>

namespace platform {

inline bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace platform
