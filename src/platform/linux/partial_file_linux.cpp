// A file written under a temporary name beside its final name and renamed there once complete, so that a
// download cut short never leaves a truncated file under the name the user chose.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"

namespace platform {

namespace {

// Beside its final name, hidden in listings while it grows.
std::string temporaryNameFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return lx::temporaryName(folder, slash == std::string::npos ? path : path.substr(slash + 1), ".part");
}

class LinuxPartialFile : public PartialFile {
public:
    explicit LinuxPartialFile(std::string path) : path_(std::move(path)) {
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temp_ = temporaryNameFor(path_);
            // 0666 so that the user's umask decides, as for a file created in place.
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt > 100)) raiseErrno(errno, "Cannot write " + path_);
        }
    }

    ~LinuxPartialFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(temp_.c_str());
    }

    void write(const char* data, size_t size) override {
        if (fd_ < 0) raise(kNotOpen, "The file " + path_ + " is not open for writing");
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                raiseErrno(errno, "Cannot write " + path_);
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

    void commit() override {
        if (fd_ < 0) raise(kNotOpen, "The file " + path_ + " is not open for writing");
        // On disk before it takes the name: a crash right after the rename must not leave an empty file.
        if (::fsync(fd_) != 0) raiseErrno(errno, "Cannot write " + path_);
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) raiseErrno(errno, "Cannot write " + path_);
        if (::rename(temp_.c_str(), path_.c_str()) != 0) raiseErrno(errno, "Cannot write " + path_);
        committed_ = true;
    }

    const std::string& temporaryPath() const override { return temp_; }

private:
    static constexpr int32_t kNotOpen = 52;  // the classic "Bad file name or number"
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

std::unique_ptr<PartialFile> LinuxFileSystem::createPartialFile(const std::string& path) {
    return std::make_unique<LinuxPartialFile>(path);
}

}  // namespace platform
