#pragma once
// Whole-file reading and the write-to-temporary-then-rename that keeps a file whole.
#include <optional>
#include <string>
#include <string_view>

namespace platform::lx {

// The whole content of a regular file; nothing when it cannot be read or is no regular file (errno
// says why: EISDIR, or EINVAL for a FIFO, socket or device). Never blocks in opening.
std::optional<std::string> readWholeFile(const std::string& path);
// The rest of an open file, from its current offset; nothing when a read fails (errno says why).
std::optional<std::string> readOpenFile(int fd);

// Replaces path by bytes through a temporary file in the same folder, synced before the rename, so the
// name never holds half a file. A replaced file keeps its permission bits, and its owner and group
// where the user may give them (root may; others keep the group at most). Throws platform::Failure
// (errno) after removing the temporary file.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// A name in folder (ending in '/', or empty) for a temporary file of name that no other writer picks:
// a leading dot, then the process, a counter and the clock, then ending (".tmp", ".part").
std::string temporaryName(const std::string& folder, const std::string& name, const char* ending);

}  // namespace platform::lx
