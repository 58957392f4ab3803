#pragma once
// A settings file read once while it stays the same file: every read still asks at the moment of use
// (one stat), but a file whose identity and times have not changed since is not opened again; its
// text, read whole once, answers every key.
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/profile.h"

namespace platform {

class LinuxProfile;

// A settings file's text as the reader takes it.
struct ProfileText {
    std::string text;    // UTF-8 (a UTF-16 file decoded)
    bool utf16 = false;  // stored as UTF-16: values are cut by its units, not by bytes
};

class CachedProfile : public Profile {
public:
    explicit CachedProfile(LinuxProfile& inner) : inner_(inner) {}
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
        ProfileText text;
        // Values already looked up, by section and key as asked.
        std::map<std::pair<std::string, std::string>, std::string> values;
    };

    LinuxProfile& inner_;
    std::mutex mutex_;
    std::map<std::string, File> files_;
};

}  // namespace platform
