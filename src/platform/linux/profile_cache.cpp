#include "platform/linux/profile_cache.h"

#include <sys/stat.h>

#include <optional>

#include "platform/linux/backends.h"

namespace platform {

namespace {

std::optional<CachedProfile::Identity> identityOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    CachedProfile::Identity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return id;
}

}  // namespace

std::string CachedProfile::read(std::string_view section, std::string_view key, const std::string& path) {
    // A file that is not there, or not a regular file, is left to the reader each time.
    const auto before = identityOf(path);
    if (!before) return inner_.read(section, key, path);
    auto name = std::make_pair(std::string(section), std::string(key));
    {
        const std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        if (it != files_.end() && it->second.identity == *before) {
            File& file = it->second;
            if (auto v = file.values.find(name); v != file.values.end()) return v->second;
            std::string value = LinuxProfile::valueIn(file.text, section, key);
            file.values.emplace(std::move(name), value);
            return value;
        }
    }
    auto text = inner_.load(path);
    // Unreadable, or too big to hold: the reader goes through the file for this one value.
    if (!text) return inner_.read(section, key, path);
    std::string value = LinuxProfile::valueIn(*text, section, key);
    // Kept only when the file was the same before and after the read: a text read while it changed
    // is used for this value but not remembered.
    const auto after = identityOf(path);
    if (after && *after == *before) {
        const std::lock_guard lock(mutex_);
        File& file = files_[path];
        file.identity = *after;
        file.text = std::move(*text);
        file.values.clear();
        file.values.emplace(std::move(name), value);
    }
    return value;
}

bool CachedProfile::store(std::string_view section, std::string_view key, std::string_view value,
                          const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        files_.erase(path);
    }
    const bool written = inner_.write(section, key, value, path);
    if (!written) setWriteFailure(inner_.writeFailure());
    const std::lock_guard lock(mutex_);
    files_.erase(path);
    return written;
}

}  // namespace platform
