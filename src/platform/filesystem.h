#pragma once
// Files and folders, with the Windows semantics the program relies on: wildcard search in one folder
// whose names match without regard to case, and file attribute sets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace attr {
inline constexpr uint32_t kReadOnly = 1;
inline constexpr uint32_t kHidden = 2;
inline constexpr uint32_t kDirectory = 16;
inline constexpr uint32_t kArchive = 32;
inline constexpr uint32_t kNormal = 128;
}  // namespace attr

struct FoundEntry {
    std::string name;     // file name only, as stored
    uint32_t attributes;  // attr:: bits
};

struct FileInfo {
    std::string name;
    std::string fullPath;
    uint64_t size = 0;
    int64_t createdUnixSeconds = 0;  // creation time where the platform has it, else last change
    bool isDirectory = false;
};

// A file read from its start as a stream: what is read costs memory, not the size of the file.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Up to size bytes into buffer; 0 at the end of the file. Throws platform::Failure.
    virtual size_t read(char* buffer, size_t size) = 0;
};

// A file being written under a temporary name in the folder of its final name. commit() puts it under
// the final name (replacing a file there); until then the final name is untouched, and a PartialFile
// destroyed without commit() removes its temporary file. Both throw platform::Failure.
// A name that is no file of ours to replace (a device, a FIFO, a descriptor link such as /dev/stdout)
// is written through instead: the bytes go there as they come and commit() only closes it.
class PartialFile {
public:
    virtual ~PartialFile() = default;
    virtual void write(const char* data, size_t size) = 0;
    virtual void commit() = 0;
    virtual const std::string& temporaryPath() const = 0;
};

// What a folder's list of names hangs on, to tell later without reading the list whether it changed:
// the folder's identity and the times the system sets on it whenever an entry is made, removed or
// renamed in it.
struct FolderStamp {
    uint64_t volume = 0, id = 0;        // device and inode; volume serial and file index
    int64_t modified = 0, changed = 0;  // ns since 1970 (Windows: the last-write time, in both)
    // A change made in the folder from now on would show in these times: the folder is on a local
    // file system whose times are fine-grained, and the clock has moved on past them.
    bool settled = false;
    bool sameFolderState(const FolderStamp& o) const {
        return volume == o.volume && id == o.id && modified == o.modified && changed == o.changed;
    }
};

// Held by one process at a time for a folder of the user's own, for as long as it lives.
class HeldFolderLock {
public:
    virtual ~HeldFolderLock() = default;
};

// How the backends name a temporary file beside the file name it becomes:
// ".<name>.<process>.<counter>.<clock in hex><ending>", ending ".tmp" or ".part". The leading dot keeps
// it out of the listings of the program's own files.
std::string temporaryFileName(std::string_view name, unsigned long process, unsigned counter,
                              unsigned long clock, const char* ending);
// The name a temporary file stands in for, when file is exactly of that form; nothing for any other name.
std::optional<std::string> temporaryFileFinalName(std::string_view file);

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The path separator of the platform's paths: "\\" on Windows, "/" on Linux.
    virtual char separator() const = 0;

    // Attribute set of path, nothing when it cannot be read (missing, bad name).
    virtual std::optional<uint32_t> attributes(const std::string& path) = 0;
    // Wildcard search (* and ?) in the last component of pattern, one folder deep, names compared
    // without regard to case. Includes the "." and ".." entries where the pattern matches them, as the
    // Windows search does. Empty when nothing matches or the folder cannot be read.
    virtual std::vector<FoundEntry> find(const std::string& pattern) = 0;
    // The first entry find() would give, found as the Windows first-match search finds it: the search
    // stops there, so asking whether anything matches costs the same in a folder of thousands.
    virtual std::optional<FoundEntry> findFirst(const std::string& pattern) {
        auto all = find(pattern);
        if (all.empty()) return std::nullopt;
        return std::move(all.front());
    }
    // Creates every missing folder of path up to its last separator. False on failure; never throws.
    virtual bool makeSureDirectoryPathExists(const std::string& path) = 0;

    // The following throw platform::Failure with the platform's error code.
    // Creates one folder (its parent must exist). A folder already there counts as created; any other
    // thing of that name is a failure.
    virtual void createFolder(const std::string& path) = 0;
    // Appends text, creating the file when missing.
    virtual void appendText(const std::string& path, std::string_view text) = 0;
    // Writes a file under a name the user gave (--json FILE, the settings file), as a shell redirection
    // would: a regular file through a temporary file in the same folder and a rename, so that the final
    // name never holds half a file; a link to one stays, and the file it names is replaced. A device, a
    // FIFO or a descriptor link is written through in place, a folder refused. The program's own names
    // go through writeOwnFile instead.
    virtual void writeUsersFile(const std::string& path, std::string_view bytes) = 0;
    virtual std::string readFile(const std::string& path) = 0;

    // Files whose names the program makes itself (the saved logs, the redaction map, the error and
    // message logs, the screenshots, every temporary file): written in their folder itself and never
    // through a link, since that folder may be writable by every user while the program runs as an
    // administrator. The folders on the way are followed (a Logs folder that is a link to another drive
    // is the technician's choice); only the last name is the program's. ownerOnly makes a new file
    // readable by its owner alone where the platform has such modes.
    // Replaces whatever entry path is by the whole file (temporary file, then a rename over the entry
    // itself): a link there is replaced, never followed; a folder there is a failure.
    virtual void writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) = 0;
    // Puts the whole file under path only when nothing has that name (no file, no link, no folder):
    // false then, with nothing written. Two programs asking for one name at once: one gets it.
    virtual bool createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) = 0;
    // Appends text to the regular file path, creating it when missing. A link of any kind (symbolic, a
    // hard link with other names, a reparse point), a device or a FIFO under that name is refused with
    // a Failure that says so, and nothing is written there.
    virtual void appendOwnText(const std::string& path, std::string_view text) = 0;
    // The whole of the regular file path, read back under a name the program made: a link of any kind,
    // a file with other names too (a hard link), a device or a FIFO there is refused with a Failure
    // that says so. What is attached to a message must be the file the run saved, not one a link
    // planted after the save leads to.
    virtual std::string readOwnFile(const std::string& path) = 0;
    // Removes what runs ended by force left in folder: the temporary files of this file system's own
    // naming whose final names ours accepts and that nobody wrote to for more than maxAgeSeconds.
    // Regular files of exactly that form only; anything else (a link of such a name included) stays.
    // The number removed; never throws.
    virtual size_t removeStaleTemporaryFiles(const std::string& folder,
                                             const std::function<bool(std::string_view finalName)>& ours,
                                             int64_t maxAgeSeconds) = 0;
    virtual void removeFile(const std::string& path) = 0;
    // The entries of one folder in its own enumeration order ("." and ".." left out).
    virtual std::vector<FileInfo> list(const std::string& folder) = 0;
    // The names of one folder's entries in its own enumeration order ("." and ".." left out), from one
    // pass over the folder: no call per entry, so a folder of 100,000 logs costs its names alone.
    // isDirectory is what the folder listing itself says (false where it does not say). take returns
    // false to stop. Throws platform::Failure when the folder cannot be read.
    virtual void forEachName(const std::string& folder,
                             const std::function<bool(std::string_view name, bool isDirectory)>& take) {
        for (const auto& f : list(folder))
            if (!take(f.name, f.isDirectory)) return;
    }
    // The size and time of one entry (name and fullPath as given); nothing when it cannot be read.
    virtual std::optional<FileInfo> fileInfo(const std::string& path) {
        const size_t cut = path.find_last_of("/\\");
        const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        try {
            for (auto& f : list(folder))
                if (f.name == name) return f;
        } catch (...) {
        }
        return std::nullopt;
    }
    // Opens a regular file for reading from its start, without blocking on a FIFO or device of that
    // name. Throws platform::Failure when it cannot be opened or is no regular file.
    virtual std::unique_ptr<InputFile> openForReading(const std::string& path);
    // Starts writing a file that appears under path only once committed (the same rule of names as
    // writeUsersFile).
    virtual std::unique_ptr<PartialFile> createPartialFile(const std::string& path) = 0;
    // The folder's stamp; nothing where it cannot be read, or the platform cannot tell a change by it
    // (a network share, a file system that keeps no folder times).
    virtual std::optional<FolderStamp> folderStamp(const std::string&) { return std::nullopt; }
    // Takes the lock of a folder, waiting up to about a second for another holder; nullptr when not
    // taken (a caller then does without what the lock guards).
    virtual std::unique_ptr<HeldFolderLock> lockFolder(const std::string&) { return nullptr; }
    // Opens the system's file manager on the folder of path with that file selected (on path itself when
    // it is a folder), without waiting for it. False when no file manager could be started.
    virtual bool showInFileManager(const std::string& path) = 0;
};

}  // namespace platform
