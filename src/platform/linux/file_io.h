#pragma once
// Whole-file reading and the write-to-temporary-then-rename that keeps a file whole.
#include <optional>
#include <string>
#include <string_view>

namespace platform::lx {

// A regular file opened for reading, without blocking in open() (a FIFO or a device of that name would
// otherwise hold the program there); -1 when it cannot be opened or is no regular file (errno says why:
// EISDIR, or EINVAL for a FIFO, socket or device).
int openRegularFile(const std::string& path);
// The whole content of a regular file; nothing when it cannot be read or is no regular file (errno
// says why: EISDIR, or EINVAL for a FIFO, socket or device). Never blocks in opening.
std::optional<std::string> readWholeFile(const std::string& path);
// The rest of an open file, from its current offset; nothing when a read fails (errno says why).
std::optional<std::string> readOpenFile(int fd);

// Where bytes written to a name a user gave go. Only a regular file (or a name not yet taken) is ours
// to replace by a rename; a device, a FIFO or a descriptor link (/dev/stdout, /proc/self/fd/N) is
// written through, and a folder is refused. A symbolic link to a file stays: the file it names is
// the one replaced.
struct WriteTarget {
    bool through = false;  // write straight into fd; no temporary file, no rename
    std::string path;      // !through: the name to replace (a link's final target)
    int fd = -1;           // through: open for writing
    bool ownsFd = false;   // through: fd is ours to close (false for a descriptor of this process)
};
// Throws platform::Failure for a folder, a FIFO that no program reads, or a name that cannot be
// looked at. Never blocks in opening.
WriteTarget resolveWriteTarget(const std::string& path);

// Replaces path by bytes through a temporary file in the same folder, synced before the rename and the
// folder synced after it, so the name never holds half a file, not even after a crash. A replaced file
// keeps its permission bits, and its owner and group where the user may give them (root may; others
// keep the group at most). A name that is not a regular file is written through as resolveWriteTarget
// says. Throws platform::Failure (errno) after removing the temporary file.
void writeUsersFile(const std::string& path, std::string_view bytes);

// A file whose name the program makes, written in its folder itself and never through a link (see
// FileSystem::writeOwnFile). replace: the entry is replaced whatever it is (a folder is a failure);
// otherwise the file goes under path only when nothing has that name, and false says it had one.
bool writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly, bool replace);
// Appends to a regular file of one name, created when missing; a link, a device or a FIFO is refused.
void appendOwnText(const std::string& path, std::string_view text);

// Puts the temporary file open on fd under path: synced, closed, renamed, and the folder synced so
// that the new name itself survives a crash. fd is closed whatever happens; throws platform::Failure
// (errno) with what. The temporary file is left to the caller to remove on failure.
void commitTemporary(int fd, const std::string& temp, const std::string& path, const std::string& what);

// All of bytes to fd, retrying after signals; false with errno on failure.
bool writeAll(int fd, std::string_view bytes);

// The system calls of commitTemporary, replaceable so that a test can see their order.
struct CommitCalls {
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
CommitCalls& commitCalls();

// A name in folder (ending in '/', or empty) for a temporary file of name that no other writer picks:
// a leading dot, then the process, a counter and the clock, then ending (".tmp", ".part"):
// ".<name>.<pid>.<counter>.<hex nanoseconds><ending>".
std::string temporaryName(const std::string& folder, const std::string& name, const char* ending);

// The temporary files this process has on disk, in a fixed table that a handler of SIGTERM, SIGINT
// and SIGHUP reads with nothing but unlink(): a run ended by one of them leaves none behind. The
// handlers are installed with the first registration (a signal the process ignores stays ignored);
// they remove the files, then end the process by the same signal as before.
class RegisteredTemporary {
public:
    explicit RegisteredTemporary(const std::string& path);
    ~RegisteredTemporary();
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

private:
    int slot_ = -1;  // -1: the table was full (the file is then removed at a later start, by age)
};
// Removes every registered temporary file now; async-signal-safe.
void removeRegisteredTemporaries() noexcept;

}  // namespace platform::lx
