#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

// The Windows profile reader hands out at most 254 characters of a value.
constexpr size_t kMaxValue = 254;

enum class Kind { Blank, Comment, Section, Key };

struct Line {
    size_t begin = 0;  // offset of the line in the text
    size_t end = 0;    // offset just past its line end
    bool terminated = false;
    Kind kind = Kind::Blank;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

Line classify(std::string_view text, size_t begin) {
    Line line;
    line.begin = begin;
    const size_t nl = text.find('\n', begin);
    line.terminated = nl != std::string_view::npos;
    line.end = line.terminated ? nl + 1 : text.size();
    std::string_view body = text.substr(begin, (line.terminated ? nl : text.size()) - begin);
    if (begin == 0 && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // UTF-8 byte order mark
    body = lx::trim(body);
    if (body.empty()) {
        line.kind = Kind::Blank;
    } else if (body[0] == ';' || body[0] == '#') {
        line.kind = Kind::Comment;
        // The Windows reader knows no comments: asked for the key ";K", it gives the value of ";K=1".
        // A writer still treats the line as a comment.
        const size_t eq = body.find('=');
        line.name = lx::trim(body.substr(0, eq));
        if (eq != std::string_view::npos) line.value = lx::trim(body.substr(eq + 1));
    } else if (body[0] == '[' && body.rfind(']') != std::string_view::npos) {
        line.kind = Kind::Section;
        line.name = lx::trim(body.substr(1, body.rfind(']') - 1));
    } else {
        // A line without "=" is a key without a value, as the Windows reader takes it.
        line.kind = Kind::Key;
        const size_t eq = body.find('=');
        line.name = lx::trim(body.substr(0, eq));
        if (eq != std::string_view::npos) line.value = lx::trim(body.substr(eq + 1));
    }
    return line;
}

template <class F>
void forEachClassified(std::string_view text, F&& f) {
    for (size_t pos = 0; pos < text.size();) {
        Line line = classify(text, pos);
        pos = line.end;
        if (!f(line)) break;
    }
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Whether the last line of a text that ends in a line end holds nothing but blanks.
bool endsWithBlankLine(std::string_view text) {
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const size_t nl = text.rfind('\n');
    return lx::trim(nl == std::string_view::npos ? text : text.substr(nl + 1)).empty();
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Serialises the read, change and rename of the settings writers of one folder (several copies of the
// program started at once share one Nimbrel.ini): without it one writer's rename drops the key another
// has just added. The lock is on the folder, whose identity the rename does not change, and is held for
// the few microseconds of one write. Where the folder cannot be opened the write goes unlocked, as
// before.
class FolderLock {
public:
    explicit FolderLock(const std::string& file) {
        const size_t slash = file.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

std::string LinuxProfile::lookup(std::string_view text, std::string_view section, std::string_view key) {
    auto found = find(text, section, key);
    return found ? std::move(*found) : std::string();
}

std::optional<std::string> LinuxProfile::find(std::string_view text, std::string_view section,
                                              std::string_view key) {
    bool inSection = false;
    std::optional<std::string_view> found;
    forEachClassified(text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = lx::iequals(line.name, section);
        } else if (inSection && (line.kind == Kind::Key || line.kind == Kind::Comment) &&
                   lx::iequals(line.name, key)) {
            found = unquote(line.value);  // the first one wins
            return false;
        }
        return true;
    });
    if (!found) return std::nullopt;
    return std::string(*found);
}

std::string LinuxProfile::update(std::string_view text, std::string_view section, std::string_view key,
                                 std::string_view value) {
    bool inSection = false;       // in a section of that name
    bool inFirstSection = false;  // in the first of them, where a new key goes
    bool sectionSeen = false;
    std::optional<Line> existing;
    size_t insertAt = 0;  // just past the header or the last key of the first section
    bool insertAfterUnterminated = false;
    forEachClassified(text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = lx::iequals(line.name, section);
            inFirstSection = inSection && !sectionSeen;
            if (inFirstSection) {
                sectionSeen = true;
                insertAt = line.end;
                insertAfterUnterminated = !line.terminated;
            }
        } else if (inSection && line.kind == Kind::Key) {
            if (lx::iequals(line.name, key)) {
                existing = line;
                return false;
            }
            // After the last key, not after trailing comments: those usually introduce what follows.
            if (inFirstSection) {
                insertAt = line.end;
                insertAfterUnterminated = !line.terminated;
            }
        }
        return true;
    });

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 16);
    if (existing) {
        // Keep the key's own spelling, as the Windows writer does.
        out.append(text.substr(0, existing->begin));
        out.append(existing->name).append("=").append(value).append("\r\n");
        out.append(text.substr(existing->end));
    } else if (sectionSeen) {
        out.append(text.substr(0, insertAt));
        if (insertAfterUnterminated) out.append("\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        out.append(text.substr(insertAt));
    } else {
        out.append(text);
        if (!text.empty()) {
            if (text.back() != '\n') out.append("\r\n");
            if (!endsWithBlankLine(out)) out.append("\r\n");
        }
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(value).append("\r\n");
    }
    return out;
}

std::string LinuxProfile::read(std::string_view section, std::string_view key, const std::string& path) {
    const auto text = lx::readWholeFile(path);
    if (!text) return {};
    std::string value = lookup(*text, section, key);
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    return value;
}

bool LinuxProfile::write(std::string_view section, std::string_view key, std::string_view value,
                         const std::string& path) {
    // A line break would end the line early and let the rest pose as further keys or sections.
    if (section.empty() || lx::trim(key).empty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value))
        return false;
    const FolderLock lock(path);
    std::string text;
    // The Windows writer opens the file itself for writing, so a file the user may not write, or one
    // marked read-only, is refused even where its folder would allow a new file in its place.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return false;  // never replace a file we could not open
    } else {
        struct stat st;
        const bool writable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR);
        auto read = writable ? lx::readOpenFile(fd) : std::nullopt;
        ::close(fd);
        if (!read) return false;
        text = std::move(*read);
    }
    const std::string updated = update(text, section, key, value);
    if (updated == text) return true;
    try {
        lx::writeFileAtomically(path, updated);
    } catch (const Failure&) {
        return false;
    }
    return true;
}

}  // namespace platform
