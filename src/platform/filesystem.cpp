#include "platform/filesystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// For a file system without a stream of its own: the file read whole, then handed out piece by piece.
class WholeInputFile : public InputFile {
public:
    explicit WholeInputFile(std::string bytes) : bytes_(std::move(bytes)) {}
    size_t read(char* buffer, size_t size) override {
        const size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    size_t at_ = 0;
};

}  // namespace

std::string temporaryFileName(std::string_view name, unsigned long process, unsigned counter,
                              unsigned long clock, const char* ending) {
    char suffix[80];
    std::snprintf(suffix, sizeof suffix, ".%lu.%u.%lx%s", process, counter, clock, ending);
    // A leading dot keeps it out of wildcard listings such as "nb*.log".
    return "." + std::string(name) + suffix;
}

std::optional<std::string> temporaryFileFinalName(std::string_view file) {
    std::string_view rest = file;
    if (rest.ends_with(".tmp"))
        rest.remove_suffix(4);
    else if (rest.ends_with(".part"))
        rest.remove_suffix(5);
    else
        return std::nullopt;
    if (!rest.starts_with('.')) return std::nullopt;
    rest.remove_prefix(1);
    // From the right: the clock in hex, the counter, the process; each after a dot, none empty.
    const char* kinds[] = {"0123456789abcdef", "0123456789", "0123456789"};
    for (const char* digits : kinds) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view piece = rest.substr(dot + 1);
        if (piece.empty() || piece.size() > 20 || piece.find_first_not_of(digits) != std::string_view::npos)
            return std::nullopt;
        rest = rest.substr(0, dot);
    }
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
}

std::unique_ptr<InputFile> FileSystem::openForReading(const std::string& path) {
    return std::make_unique<WholeInputFile>(readFile(path));
}

}  // namespace platform
