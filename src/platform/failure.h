#pragma once
// A failing statement raises a Failure: the error number (the platform's own code where there is one),
// its description and the source line of the failing statement. The procedure frame turns it into an
// error report.
#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

class Failure : public std::runtime_error {
public:
    Failure(int32_t number, std::string description, int32_t line = 0)
        : std::runtime_error(description),
          number_(number),
          description_(std::move(description)),
          line_(line) {}
    int32_t number() const { return number_; }
    const std::string& description() const { return description_; }
    int32_t line() const { return line_; }
    void setLine(int32_t line) { line_ = line; }

private:
    int32_t number_;
    std::string description_;
    int32_t line_;
};

// Raise a failure with a number of our own choosing (no platform code exists for it).
[[noreturn]] void raise(int32_t number, const std::string& description,
                        std::source_location where = std::source_location::current());
// Raise a failure for an errno value, the description naming what was being done.
[[noreturn]] void raiseErrno(int errnum, const std::string& what,
                             std::source_location where = std::source_location::current());

// Error numbers used where the platform gives none (chosen to match the classic run-time codes).
namespace err {
inline constexpr int32_t kTypeMismatch = 13;  // a text that is not a number
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kInvalidCall = 5;  // invalid procedure call or argument
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kInternal = 51;  // anything else the frame catches
}  // namespace err

}  // namespace platform
