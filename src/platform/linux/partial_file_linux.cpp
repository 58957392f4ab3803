// A file written under a temporary name beside its final name and renamed there once complete, so that a
// download cut short never leaves a truncated file under the name the user chose.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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
        lx::WriteTarget target = lx::resolveWriteTarget(path_);
        if (target.through) {
            // Not a file of ours to replace (a device, a FIFO, a descriptor): the bytes go straight there.
            fd_ = target.fd;
            ownsFd_ = target.ownsFd;
            through_ = true;
            temp_ = path_;
            return;
        }
        final_ = target.path;
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temp_ = temporaryNameFor(final_);
            // Registered before it exists: a signal between the two would leave it.
            registered_ = std::make_unique<lx::RegisteredTemporary>(temp_);
            // 0666 so that the user's umask decides, as for a file created in place.
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt > 100)) raiseErrno(errno, "Cannot write " + path_);
        }
    }

    ~LinuxPartialFile() override {
        if (fd_ >= 0 && ownsFd_) ::close(fd_);
        if (!committed_ && !through_) ::unlink(temp_.c_str());
    }

    void write(const char* data, size_t size) override {
        if (fd_ < 0) raise(kNotOpen, "The file " + path_ + " is not open for writing");
        if (!lx::writeAll(fd_, std::string_view(data, size))) raiseErrno(errno, "Cannot write " + path_);
    }

    void commit() override {
        if (fd_ < 0) raise(kNotOpen, "The file " + path_ + " is not open for writing");
        const int fd = fd_;
        fd_ = -1;
        if (through_) {
            committed_ = true;
            if (ownsFd_ && ::close(fd) != 0) raiseErrno(errno, "Cannot write " + path_);
            return;
        }
        lx::commitTemporary(fd, temp_, final_, "Cannot write " + path_);
        committed_ = true;
    }

    const std::string& temporaryPath() const override { return temp_; }

private:
    static constexpr int32_t kNotOpen = 52;  // the classic "Bad file name or number"
    std::string path_;                       // the name given
    std::string final_;                      // the name replaced: path_, or the file a link there names
    std::string temp_;
    int fd_ = -1;
    bool ownsFd_ = true;
    bool through_ = false;
    bool committed_ = false;
    std::unique_ptr<lx::RegisteredTemporary> registered_;  // while temp_ is on disk
};

}  // namespace

std::unique_ptr<PartialFile> LinuxFileSystem::createPartialFile(const std::string& path) {
    return std::make_unique<LinuxPartialFile>(path);
}

}  // namespace platform
