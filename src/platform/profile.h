#pragma once
// The settings file: an INI profile with the Windows profile semantics.
#include <string>
#include <string_view>

#include "platform/plain_text.h"

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    // The value of key in section of the file, at most 254 characters; empty text when the key, the
    // section or the file is missing or unreadable. Section and key match without regard to case.
    virtual std::string read(std::string_view section, std::string_view key, const std::string& path) = 0;
    // Writes or replaces key=value in the section, creating section and file when missing. Returns false
    // when the file could not be written or acceptsWrite() refuses the names or the value; never throws.
    bool write(std::string_view section, std::string_view key, std::string_view value,
               const std::string& path) {
        failure_.clear();
        if (!acceptsWrite(section, key, value)) {
            failure_ = "the name or the value is not one a settings file can hold";
            return false;
        }
        return store(section, key, value, path);
    }
    // Why the latest write() that returned false failed, in the system's words ("No space left on
    // device"); empty when the backend could not tell.
    const std::string& writeFailure() const { return failure_; }

    // Whether a write may go to the file at all. A line break would end the line early and let the rest
    // pose as further keys or sections; a name of nothing but blanks is read as no name, and an empty
    // key would delete the whole section.
    static bool acceptsWrite(std::string_view section, std::string_view key, std::string_view value) {
        const auto blank = [](std::string_view name) {
            return name.find_first_not_of(" \t\v\f") == std::string_view::npos;
        };
        return !blank(section) && !blank(key) && !hasLineBreak(section) && !hasLineBreak(key) &&
               !hasLineBreak(value);
    }

protected:
    // The write itself, of names and a value acceptsWrite() has let through.
    virtual bool store(std::string_view section, std::string_view key, std::string_view value,
                       const std::string& path) = 0;
    // For store(): why it is about to return false.
    void setWriteFailure(std::string why) { failure_ = std::move(why); }

private:
    std::string failure_;
};

}  // namespace platform
