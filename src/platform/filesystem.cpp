#include "platform/filesystem.h"

#include <algorithm>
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

std::unique_ptr<InputFile> FileSystem::openForReading(const std::string& path) {
    return std::make_unique<WholeInputFile>(readFile(path));
}

}  // namespace platform
