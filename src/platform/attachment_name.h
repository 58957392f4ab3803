#pragma once
// The name an attachment made in memory goes under: one plain file name, never a path. The mail backends
// refuse any other before they connect, since a folder part or a control character in it would name
// another file (where the backend writes it out first) or break the message's headers.
#include <string>
#include <string_view>

namespace platform {

// Why the name cannot be an attachment's file name; empty when it can.
inline std::string attachmentNameProblem(std::string_view name) {
    if (name.empty()) return "an attachment has no file name";
    if (name == "." || name == "..") return "the attachment name '" + std::string(name) + "' names a folder";
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            return "the attachment name '" + std::string(name) + "' holds a folder separator";
        if (c < 0x20 || c == 0x7f) return "the attachment name holds a control character";
    }
    return {};
}

}  // namespace platform
