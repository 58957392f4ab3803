#pragma once
// A settings file read once while it stays the same file: every read still asks at the moment of use,
// but a file whose identity and times have not changed since is not opened and parsed again.
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/profile.h"

namespace platform {

class CachedProfile : public Profile {
public:
    explicit CachedProfile(Profile& inner) : inner_(inner) {}
    std::string read(std::string_view section, std::string_view key, const std::string& path) override;

protected:
    bool store(std::string_view section, std::string_view key, std::string_view value,
               const std::string& path) override;

public:
    // What a file is, as far as a change to it shows: device, inode, size, and the modification and
    // status-change times to the nanosecond. A rename over the file, an edit in place or a new owner
    // all change it.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0, changedNs = 0;
        bool operator==(const Identity&) const = default;
    };

private:
    struct File {
        Identity identity;
        // Values already read, by section and key as asked.
        std::map<std::pair<std::string, std::string>, std::string> values;
    };

    Profile& inner_;
    std::mutex mutex_;
    std::map<std::string, File> files_;
};

}  // namespace platform
