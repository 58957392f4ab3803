#pragma once
// Registry values by their full Windows paths. Off Windows the backend answers the same facts from
// their own homes and empty text for facts it does not have.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A registry value in its own type: text, number or list of texts. std::monostate is the empty value.
using RegistryValue = std::variant<std::monostate, std::string, int64_t, std::vector<std::string>>;

enum class RootKey { LocalMachine, CurrentUser };

class Registry {
public:
    virtual ~Registry() = default;
    // Full path beginning with the root key's long name, ending with the value name; a path ending in
    // a backslash addresses the key's default value. Never fails: empty on any failure.
    virtual RegistryValue read(const std::string& fullPath) = 0;
    // True when the subkey below root opens for reading.
    virtual bool keyExists(RootKey root, const std::string& subkey) = 0;
};

}  // namespace platform
