#include "platform/failure.h"

#include <cstring>

namespace platform {

void raise(int32_t number, const std::string& description, std::source_location where) {
    throw Failure(number, description, static_cast<int32_t>(where.line()));
}

void raiseErrno(int errnum, const std::string& what, std::source_location where) {
    std::string text = what;
    if (!text.empty()) text += ": ";
    text += std::strerror(errnum);
    throw Failure(errnum, text, static_cast<int32_t>(where.line()));
}

}  // namespace platform
