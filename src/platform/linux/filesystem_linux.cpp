#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace lx {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

uint32_t attributesOf(const struct stat& st, std::string_view name) {
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode)) {
        a = attr::kDirectory;
    } else {
        a = attr::kArchive;
        if (!(st.st_mode & S_IWUSR)) a |= attr::kReadOnly;
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= attr::kHidden;
    return a;
}

}  // namespace

std::string temporaryName(const std::string& folder, const std::string& name, const char* ending) {
    static std::atomic<unsigned> counter{0};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return folder + temporaryFileName(name, static_cast<unsigned long>(getpid()), counter++,
                                      static_cast<unsigned long>(ts.tv_nsec), ending);
}

namespace {

// The table the signal handler reads: a slot is free (0), being filled (1) or names a file (2).
constexpr int kTemporarySlots = 64;
struct TemporarySlot {
    std::atomic<int> state{0};
    char path[4096]{};
};
// Constant-initialised, so it is zero pages until a slot is used: set up at start, its quarter of a
// megabyte would cost a page fault per slot in every run.
constinit TemporarySlot g_temporaries[kTemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table");

void onEndingSignal(int sig) {
    const int saved = errno;
    removeRegisteredTemporaries();
    errno = saved;
    // SA_RESETHAND has put back the default action: raised again, the signal ends the process as it
    // would have without us (once this handler returns and the signal is unblocked).
    ::raise(sig);
}

void installEndingSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old {};
            // Only the default action is taken over: an ignored signal stays ignored (nohup), and a
            // handler of the program's own stays its own.
            if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
                old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = onEndingSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(sig, &action, nullptr);
        }
    });
}

}  // namespace

RegisteredTemporary::RegisteredTemporary(const std::string& path) {
    installEndingSignalHandlers();
    if (path.size() >= sizeof(TemporarySlot::path)) return;
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = 0;
        if (!g_temporaries[i].state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
        std::memcpy(g_temporaries[i].path, path.c_str(), path.size() + 1);
        g_temporaries[i].state.store(2, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RegisteredTemporary::~RegisteredTemporary() {
    if (slot_ >= 0) g_temporaries[slot_].state.store(0, std::memory_order_release);
}

void removeRegisteredTemporaries() noexcept {
    for (auto& slot : g_temporaries)
        if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path);
}

std::optional<std::string> readOpenFile(int fd) {
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const int e = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return std::nullopt;
    auto text = readOpenFile(fd);
    const int e = errno;
    ::close(fd);
    errno = e;
    return text;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

namespace {
// The folder that holds path: "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

CommitCalls& commitCalls() {
    static CommitCalls calls{::fsync, ::rename};
    return calls;
}

void commitTemporary(int fd, const std::string& temp, const std::string& path, const std::string& what) {
    CommitCalls& calls = commitCalls();
    // On disk before it takes the name: a crash right after the rename must not leave an empty file.
    if (calls.fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        raiseErrno(e, what);
    }
    if (::close(fd) != 0) raiseErrno(errno, what);
    if (calls.rename(temp.c_str(), path.c_str()) != 0) raiseErrno(errno, what);
    // The rename itself is a change of the folder, lost in a crash until the folder is synced.
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;  // the file is in place; a folder we may not open is synced by the system
    const int synced = calls.fsync(dfd);
    const int e = errno;
    ::close(dfd);
    // Some file systems cannot sync a folder (EINVAL); the name is then as safe as they make it.
    if (synced != 0 && e != EINVAL && e != ENOTSUP) raiseErrno(e, what);
}

namespace {

bool onProcfs(const std::string& folder) {
    struct statfs fs;
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == 0x9fa0;  // PROC_SUPER_MAGIC
}

// The descriptor of this process that a link /proc/<us>/fd/N (or /proc/<us>/task/<t>/fd/N) names;
// nothing for any other entry of /proc.
std::optional<int> ownDescriptor(const std::string& link) {
    char real[4096];
    if (!::realpath(folderOf(link).c_str(), real)) return std::nullopt;
    const std::string folder = real;
    const std::string us = "/proc/" + std::to_string(::getpid());
    if (!folder.starts_with(us + "/") || !folder.ends_with("/fd")) return std::nullopt;
    const std::string rest = folder.substr(us.size(), folder.size() - us.size() - 3);
    if (!rest.empty() && !rest.starts_with("/task/")) return std::nullopt;
    const std::string name = link.substr(link.rfind('/') + 1);
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int fd = std::atoi(name.c_str());
    if (::fcntl(fd, F_GETFD) < 0) return std::nullopt;
    return fd;
}

WriteTarget openThrough(const std::string& path) {
    const std::string what = "Cannot write " + path;
    // Without blocking: a FIFO that nobody reads would hold the program here for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENXIO) raise(e, what + ": no program reads from it");
        raiseErrno(e, what);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::ftruncate(fd, 0);  // whole, not patched
    // A reader is there: from now on a full pipe waits for it, as any writer's would.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return WriteTarget{true, path, fd, true};
}

}  // namespace

WriteTarget resolveWriteTarget(const std::string& path) {
    const std::string what = "Cannot write " + path;
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            // A new name (or one whose folder is missing: the write then says so).
            return WriteTarget{false, current, -1, false};
        }
        if (S_ISLNK(st.st_mode)) {
            if (onProcfs(folderOf(current))) {
                // A descriptor link: this process's own descriptor is written as it stands (so that
                // /dev/stdout continues what was printed); another one is opened through the link.
                if (auto fd = ownDescriptor(current)) return WriteTarget{true, path, *fd, false};
                return openThrough(path);
            }
            if (hops >= 40) raiseErrno(ELOOP, what);
            char target[4096];
            const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
            if (n < 0) raiseErrno(errno, what);
            const std::string next(target, static_cast<size_t>(n));
            const size_t slash = current.rfind('/');
            current = next.starts_with('/') || slash == std::string::npos
                          ? next
                          : current.substr(0, slash + 1) + next;
            continue;
        }
        if (S_ISDIR(st.st_mode)) raiseErrno(EISDIR, what);
        if (S_ISREG(st.st_mode) && !onProcfs(folderOf(current)))
            return WriteTarget{false, current, -1, false};
        return openThrough(path);  // a device, a FIFO, a socket, or a file of /proc
    }
}

void writeUsersFile(const std::string& given, std::string_view bytes) {
    const std::string what = "Cannot write " + given;
    WriteTarget target = resolveWriteTarget(given);
    if (target.through) {
        const bool written = writeAll(target.fd, bytes);
        const int e = errno;
        const int closed = target.ownsFd ? ::close(target.fd) : 0;
        if (!written) raiseErrno(e, what);
        if (closed != 0) raiseErrno(errno, what);
        return;
    }
    const std::string& path = target.path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    std::string temp;
    int fd = -1;
    std::unique_ptr<RegisteredTemporary> registered;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = lx::temporaryName(folder, name, ".tmp");
        // Registered before it exists: a signal between its creation and its registration would leave it.
        registered = std::make_unique<RegisteredTemporary>(temp);
        // 0666 so that the user's umask decides, as it would for a file created in place.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) raiseErrno(errno, what);
    }
    auto fail = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        raiseErrno(e, what);
    };
    if (!writeAll(fd, bytes)) fail(errno);
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Owner first: a change of owner may clear the set-id bits the mode then restores.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    try {
        const int owned = fd;
        fd = -1;
        commitTemporary(owned, temp, path, what);
    } catch (...) {
        struct stat left;
        if (::lstat(temp.c_str(), &left) == 0) ::unlink(temp.c_str());
        throw;
    }
}

namespace {

void syncFolderOf(const std::string& path, const std::string& what) {
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    const int synced = commitCalls().fsync(dfd);
    const int e = errno;
    ::close(dfd);
    if (synced != 0 && e != EINVAL && e != ENOTSUP) raiseErrno(e, what);
}

// Without a rename that refuses to replace: the name itself created exclusively, then filled. Only
// for file systems that have neither such a rename nor hard links (FAT on a stick).
bool createInPlace(const std::string& path, std::string_view bytes, mode_t mode, const std::string& what) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        raiseErrno(errno, what);
    }
    if (!writeAll(fd, bytes) || commitCalls().fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        raiseErrno(e, what);
    }
    if (::close(fd) != 0) raiseErrno(errno, what);
    return true;
}

}  // namespace

bool writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly, bool replace) {
    const std::string what = "Cannot write " + path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // 0666 so that the user's umask decides, as it would for a file created in place.
    const mode_t mode = ownerOnly ? 0600 : 0666;
    std::string temp;
    int fd = -1;
    std::unique_ptr<RegisteredTemporary> registered;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = temporaryName(folder, name, ".tmp");
        // Registered before it exists: a signal between its creation and its registration would leave it.
        registered = std::make_unique<RegisteredTemporary>(temp);
        // O_EXCL: a link planted under the temporary name is refused, not followed.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) raiseErrno(errno, what);
    }
    if (!writeAll(fd, bytes)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        raiseErrno(e, what);
    }
    if (replace) {
        try {
            // rename() replaces the entry itself: a link there goes, the file it named is untouched.
            commitTemporary(fd, temp, path, what);
        } catch (...) {
            struct stat left;
            if (::lstat(temp.c_str(), &left) == 0) ::unlink(temp.c_str());
            throw;
        }
        return true;
    }
    if (commitCalls().fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        raiseErrno(e, what);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        raiseErrno(e, what);
    }
    auto dropTemp = [&] { ::unlink(temp.c_str()); };
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        syncFolderOf(path, what);
        return true;
    }
    int e = errno;
    if (e == EEXIST) {
        dropTemp();
        return false;
    }
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) {
        dropTemp();
        raiseErrno(e, what);
    }
    // A file system without the refusing rename: a hard link is as exclusive (it never replaces).
    if (::link(temp.c_str(), path.c_str()) == 0) {
        dropTemp();
        syncFolderOf(path, what);
        return true;
    }
    e = errno;
    if (e == EEXIST) {
        dropTemp();
        return false;
    }
    if (e != EPERM && e != ENOTSUP && e != EMLINK) {
        dropTemp();
        raiseErrno(e, what);
    }
    dropTemp();
    const bool created = createInPlace(path, bytes, mode, what);
    if (created) syncFolderOf(path, what);
    return created;
}

// Opens the entry path itself for one of the program's own files: a link under the name (dangling or
// not), a file with other names too, a device or a FIFO is refused with a Failure that says so (what
// begins it; done is "writes its own files only in" or "reads its own files only from").
int openOwnEntry(const std::string& path, int flags, const std::string& what, const char* done) {
    // O_NOFOLLOW: a link under the name is refused, dangling or not; O_NONBLOCK: a FIFO does not hold
    // the program in open().
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    const std::string why = std::string(", and the program ") + done + " their own folder";
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP) raise(e, what + ": it is a link" + why);
        if (e == ENXIO) raise(e, what + ": it is not a regular file");
        raiseErrno(e, what);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        raiseErrno(e, what);
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        ::close(fd);
        raise(EINVAL, what + (S_ISREG(st.st_mode) ? ": the file has other names too (a hard link)" + why
                                                  : std::string(": it is not a regular file")));
    }
    return fd;
}

void appendOwnText(const std::string& path, std::string_view text) {
    const std::string what = "Cannot write " + path;
    const int fd = openOwnEntry(path, O_WRONLY | O_APPEND | O_CREAT, what, "writes its own files only in");
    if (!writeAll(fd, text)) {
        const int e = errno;
        ::close(fd);
        raiseErrno(e, what);
    }
    if (::close(fd) != 0) raiseErrno(errno, what);
}

}  // namespace lx

void LinuxFileSystem::writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    lx::writeOwnFile(path, bytes, ownerOnly, true);
}

bool LinuxFileSystem::createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    return lx::writeOwnFile(path, bytes, ownerOnly, false);
}

void LinuxFileSystem::appendOwnText(const std::string& path, std::string_view text) {
    lx::appendOwnText(path, text);
}

std::string LinuxFileSystem::readOwnFile(const std::string& path) {
    const std::string what = "Cannot read " + path;
    const int fd = lx::openOwnEntry(path, O_RDONLY, what, "reads its own files only from");
    auto text = lx::readOpenFile(fd);
    const int e = errno;
    ::close(fd);
    if (!text) raiseErrno(e, what);
    return std::move(*text);
}

size_t LinuxFileSystem::removeStaleTemporaryFiles(const std::string& folder,
                                                  const std::function<bool(std::string_view finalName)>& ours,
                                                  int64_t maxAgeSeconds) {
    lx::DirHandle dir(::opendir(folder.c_str()));
    if (!dir) return 0;
    const int dfd = ::dirfd(dir.get());
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    size_t removed = 0;
    while (const struct dirent* e = ::readdir(dir.get())) {
        const auto finalName = temporaryFileFinalName(e->d_name);
        if (!finalName || !ours(*finalName)) continue;
        struct stat st;
        // The entry itself, by the folder's descriptor: a link is looked at, never through.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now.tv_sec - st.st_mtime <= maxAgeSeconds) continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    }
    return removed;
}

std::optional<uint32_t> LinuxFileSystem::attributes(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return lx::attributesOf(st, lx::baseName(path));
}

bool LinuxFileSystem::wildcardMatch(std::string_view pattern, std::string_view name) {
    // As on Windows, a trailing ".*" also matches a name without that dot: "*.*" matches "README".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        wildcardMatch(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // Greedy match with backtracking to the last '*'.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || lx::lowerAscii(pattern[p]) == lx::lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {

// A folder's entries in its own order, as readdir gives them, read with a first request for a few
// entries only: a search answered by its first match (is the folder there, is any log in it) costs the
// same in a folder of 100,000 names as in an empty one, where readdir would ask for 32 KiB of them.
class FolderEntries {
public:
    explicit FolderEntries(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderEntries() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;
    int fd() const { return fd_; }
    // The next entry's name; nullptr at the end, or where the folder cannot be read further.
    const char* next() {
        if (at_ >= got_) {
            const size_t ask = askedOnce_ ? sizeof buffer_ : kFirstAsk;
            askedOnce_ = true;
            ssize_t n;
            do n = ::getdents64(fd_, buffer_, ask);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return nullptr;
            got_ = static_cast<size_t>(n);
            at_ = 0;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_ + at_);
        at_ += entry->d_reclen;
        return entry->d_name;
    }

private:
    static constexpr size_t kFirstAsk = 1024;  // room for a few names of any length
    int fd_;
    bool askedOnce_ = false;
    size_t at_ = 0, got_ = 0;
    alignas(struct dirent64) char buffer_[32 * 1024];
};

// Calls take(entry) for each entry of the pattern's folder that matches, in the folder's own order, until
// take returns false.
template <class Take>
void forEachMatch(const std::string& pattern, Take take) {
    const size_t slash = pattern.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
    const std::string wanted = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (wanted.empty()) return;

    FolderEntries entries(folder);
    if (entries.fd() < 0) return;
    while (const char* entry = entries.next()) {
        const std::string_view name = entry;
        if (!LinuxFileSystem::wildcardMatch(wanted, name)) continue;
        struct stat st;
        uint32_t a = attr::kArchive;
        if (::fstatat(entries.fd(), entry, &st, 0) == 0 ||
            ::fstatat(entries.fd(), entry, &st, AT_SYMLINK_NOFOLLOW) == 0)
            a = lx::attributesOf(st, name);
        if (!take(FoundEntry{std::string(name), a})) return;
    }
}

}  // namespace

std::vector<FoundEntry> LinuxFileSystem::find(const std::string& pattern) {
    std::vector<FoundEntry> found;
    forEachMatch(pattern, [&](FoundEntry&& e) {
        found.push_back(std::move(e));
        return true;
    });
    return found;
}

std::optional<FoundEntry> LinuxFileSystem::findFirst(const std::string& pattern) {
    std::optional<FoundEntry> first;
    forEachMatch(pattern, [&](FoundEntry&& e) {
        first = std::move(e);
        return false;
    });
    return first;
}

bool LinuxFileSystem::makeSureDirectoryPathExists(const std::string& path) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos) return true;  // no folder named, nothing to create
    const std::string target = last == 0 ? "/" : path.substr(0, last);
    for (size_t pos = path.find('/', 1); pos != std::string::npos && pos <= last;
         pos = path.find('/', pos + 1)) {
        if (path[pos - 1] == '/') continue;  // "//" names no new folder
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            struct stat st;
            if (::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void LinuxFileSystem::createFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return;
    const int e = errno;
    // A folder that is there counts as created: another copy of the program may have made it between
    // the caller's look and this call.
    struct stat st;
    if (e == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    raiseErrno(e, "Cannot create the folder " + path);
}

void LinuxFileSystem::appendText(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) raiseErrno(errno, "Cannot write " + path);
    if (!lx::writeAll(fd, text)) {
        const int e = errno;
        ::close(fd);
        raiseErrno(e, "Cannot write " + path);
    }
    if (::close(fd) != 0) raiseErrno(errno, "Cannot write " + path);
}

void LinuxFileSystem::writeUsersFile(const std::string& path, std::string_view bytes) {
    lx::writeUsersFile(path, bytes);
}

std::string LinuxFileSystem::readFile(const std::string& path) {
    auto text = lx::readWholeFile(path);
    if (!text) raiseErrno(errno, "Cannot read " + path);
    return std::move(*text);
}

void LinuxFileSystem::removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) raiseErrno(errno, "Cannot delete " + path);
}

std::vector<FileInfo> LinuxFileSystem::list(const std::string& folder) {
    lx::DirHandle dir(::opendir(folder.c_str()));
    if (!dir) raiseErrno(errno, "Cannot list the folder " + folder);
    const int dfd = ::dirfd(dir.get());
    const std::string prefix = (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
    std::vector<FileInfo> entries;
    for (;;) {
        errno = 0;
        const struct dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) raiseErrno(errno, "Cannot list the folder " + folder);
            break;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        FileInfo info;
        info.name = std::string(name);
        info.fullPath = prefix + info.name;
        bool known = false;
#ifdef STATX_BTIME
        struct statx sx;
        if (::statx(dfd, e->d_name, 0, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0) {
            info.size = sx.stx_size;
            info.isDirectory = S_ISDIR(sx.stx_mode);
            info.createdUnixSeconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
            known = true;
        }
#endif
        if (!known) {
            struct stat st;
            if (::fstatat(dfd, e->d_name, &st, 0) != 0 &&
                ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone since it was listed
            info.size = static_cast<uint64_t>(st.st_size);
            info.isDirectory = S_ISDIR(st.st_mode);
            info.createdUnixSeconds = st.st_mtime;
        }
        entries.push_back(std::move(info));
    }
    return entries;
}

void LinuxFileSystem::forEachName(const std::string& folder,
                                  const std::function<bool(std::string_view name, bool isDirectory)>& take) {
    lx::DirHandle dir(::opendir(folder.c_str()));
    if (!dir) raiseErrno(errno, "Cannot list the folder " + folder);
    for (;;) {
        errno = 0;
        const struct dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) raiseErrno(errno, "Cannot list the folder " + folder);
            return;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // The entry's type as the folder records it: asking the inode would cost a call per entry.
        if (!take(name, e->d_type == DT_DIR)) return;
    }
}

std::optional<FileInfo> LinuxFileSystem::fileInfo(const std::string& path) {
    FileInfo info;
    info.fullPath = path;
    info.name = lx::baseName(path);
#ifdef STATX_BTIME
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0) {
        info.size = sx.stx_size;
        info.isDirectory = S_ISDIR(sx.stx_mode);
        info.createdUnixSeconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
        return info;
    }
#endif
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    info.size = static_cast<uint64_t>(st.st_size);
    info.isDirectory = S_ISDIR(st.st_mode);
    info.createdUnixSeconds = st.st_mtime;
    return info;
}

namespace {

class LinuxInputFile : public InputFile {
public:
    LinuxInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~LinuxInputFile() override { ::close(fd_); }
    size_t read(char* buffer, size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) raiseErrno(errno, "Cannot read " + path_);
        }
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<InputFile> LinuxFileSystem::openForReading(const std::string& path) {
    const int fd = lx::openRegularFile(path);
    if (fd < 0) raiseErrno(errno, "Cannot read " + path);
    return std::make_unique<LinuxInputFile>(fd, path);
}

}  // namespace platform

namespace platform {

namespace {

int64_t nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Local file systems that set a folder's times to the nanosecond on every change of its entries.
bool keepsFineFolderTimes(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0x01021994:  // tmpfs
        case 0xEF53:      // ext2, ext3, ext4
        case 0x9123683E:  // btrfs
        case 0x58465342:  // xfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<FolderStamp> LinuxFileSystem::folderStamp(const std::string& folder) {
    struct stat st;
    struct statfs sf;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::statfs(folder.c_str(), &sf) != 0)
        return std::nullopt;
    FolderStamp s;
    s.volume = static_cast<uint64_t>(st.st_dev);
    s.id = static_cast<uint64_t>(st.st_ino);
    s.modified = nanoseconds(st.st_mtim);
    s.changed = nanoseconds(st.st_ctim);
    // The kernel stamps a change with its coarse clock, so a later change shows once that clock has
    // passed the folder's times. A time on a whole millisecond comes from a coarser file system (an
    // ext3 made with small inodes): there a later change within the same second would not show.
    const int64_t latest = std::max(s.modified, s.changed);
    struct timespec now;
    if (keepsFineFolderTimes(sf.f_type) && ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0) {
        const bool fine = s.modified % 1'000'000 != 0 && s.changed % 1'000'000 != 0;
        s.settled = fine ? nanoseconds(now) > latest : nanoseconds(now) >= latest + 2'000'000'000;
    }
    return s;
}

namespace {

class LinuxFolderLock : public HeldFolderLock {
public:
    explicit LinuxFolderLock(int fd) : fd_(fd) {}
    ~LinuxFolderLock() override { ::close(fd_); }  // closing lets the lock go

private:
    int fd_;
};

}  // namespace

std::unique_ptr<HeldFolderLock> LinuxFileSystem::lockFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    // A holder may sit at an error question: after about a second the caller goes on without.
    for (int tries = 0; tries < 1000; ++tries) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<LinuxFolderLock>(fd);
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        struct timespec ms {
            0, 1'000'000
        };
        ::nanosleep(&ms, nullptr);
    }
    ::close(fd);
    return nullptr;
}

}  // namespace platform
