#pragma once
// The settings file: an INI profile with the Windows profile semantics.
#include <string>
#include <string_view>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    // The value of key in section of the file, at most 254 characters; empty text when the key, the
    // section or the file is missing or unreadable. Section and key match without regard to case.
    virtual std::string read(std::string_view section, std::string_view key, const std::string& path) = 0;
    // Writes or replaces key=value in the section, creating section and file when missing. Returns false
    // when the file could not be written; never throws.
    virtual bool write(std::string_view section, std::string_view key, std::string_view value,
                       const std::string& path) = 0;
};

}  // namespace platform
