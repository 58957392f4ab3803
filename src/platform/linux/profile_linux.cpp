#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/text_util.h"
#include "platform/plain_text.h"

namespace platform {

namespace {

// The Windows profile reader hands out at most 254 characters of a value.
constexpr size_t kMaxValue = 254;

// A read goes through the file a piece at a time and stops once it has its answer, so its memory is
// bounded whatever the file's size (a gigabyte of nothing, a sparse file): one piece of the file, and
// at most kMaxKeptLine bytes of the line it is in. Of a longer line only those first bytes count, which
// is room for any name and for far more than the 254 characters a value gives.
constexpr size_t kReadPiece = 64 * 1024;
constexpr size_t kMaxKeptLine = 64 * 1024;
// A write rewrites the whole file, so it holds the file in memory a few times over: a settings file
// larger than this is refused rather than rewritten (a 10 MB file of comments is still written).
constexpr off_t kMaxRewrittenFile = 64 * 1024 * 1024;
// The most of a settings file's lines held in memory to answer many reads at once (see load()).
constexpr size_t kMaxHeldText = 16 * 1024 * 1024;

enum class Kind { Blank, Comment, Section, Key };

struct Line {
    size_t begin = 0;  // offset of the line in the text
    size_t end = 0;    // offset just past its line end
    bool terminated = false;
    Kind kind = Kind::Blank;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
    std::string_view raw;    // the whole line with its line end, as in the text
};

// A line ends at LF; past the last LF of the file (all of a file saved with CR line ends) at CR, as the
// Windows reader splits them. lastLf: the offset of the text's last LF, or npos.
Line classify(std::string_view text, size_t begin, size_t lastLf, bool fileStart) {
    Line line;
    line.begin = begin;
    const size_t nl =
        lastLf != std::string_view::npos && begin <= lastLf ? text.find('\n', begin) : text.find('\r', begin);
    line.terminated = nl != std::string_view::npos;
    line.end = line.terminated ? nl + 1 : text.size();
    line.raw = text.substr(begin, line.end - begin);
    std::string_view body = text.substr(begin, (line.terminated ? nl : text.size()) - begin);
    if (fileStart && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // UTF-8 byte order mark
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

// Calls f(line) for every line of text until f returns false; false when it did.
template <class F>
bool forEachClassified(std::string_view text, F&& f, bool fileStart = true) {
    const size_t lastLf = text.rfind('\n');
    for (size_t pos = 0; pos < text.size();) {
        Line line = classify(text, pos, lastLf, fileStart && pos == 0);
        pos = line.end;
        if (!f(line)) return false;
    }
    return true;
}

// The text with every line end CR LF, as the Windows writer leaves a file it has written (lines split
// as classify splits them; a CR inside a line stays).
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    forEachClassified(text, [&](const Line& line) {
        std::string_view body = text.substr(line.begin, line.end - line.begin);
        if (line.terminated) {
            const bool lf = body.back() == '\n';
            body.remove_suffix(1);
            if (lf && !body.empty() && body.back() == '\r') body.remove_suffix(1);
        }
        out.append(body);
        if (line.terminated) out.append("\r\n");
        return true;
    });
    return out;
}

// How a settings file is stored: bytes as they are (ANSI or UTF-8), or UTF-16 behind its byte-order mark
// (Notepad's "Unicode"), which the Windows profile functions read and write back as UTF-16.
enum class Encoding { Bytes, Utf16Le, Utf16Be };

// The text of a file as UTF-8 (UTF-16 converted, anything else as it is), and how it was stored.
std::string decode(std::string raw, Encoding& encoding) {
    encoding = Encoding::Bytes;
    if (raw.size() < 2) return raw;
    const auto b0 = static_cast<unsigned char>(raw[0]), b1 = static_cast<unsigned char>(raw[1]);
    if (!((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))) return raw;
    encoding = b0 == 0xFF ? Encoding::Utf16Le : Encoding::Utf16Be;
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
        return encoding == Encoding::Utf16Le ? static_cast<uint32_t>(a | b << 8)
                                             : static_cast<uint32_t>(a << 8 | b);
    };
    std::string out;
    out.reserve(raw.size() / 2);
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
        uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < raw.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // half a pair
        }
        appendUtf8(out, cp);
    }
    return out;
}

// text (UTF-8) stored as encoding says. A byte that is not UTF-8 is taken as the Latin-1 letter of
// that value.
std::string encode(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::Bytes) return std::string(text);
    std::string out = encoding == Encoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF";
    out.reserve(2 + text.size() * 2);
    auto unit = [&](uint32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += encoding == Encoding::Utf16Le ? lo : hi;
        out += encoding == Encoding::Utf16Le ? hi : lo;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = c;
        bool valid = n > 1 && i + n <= text.size();
        if (valid) {
            cp = n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
            for (size_t k = 1; k < n && valid; ++k) {
                const auto cc = static_cast<unsigned char>(text[i + k]);
                valid = (cc & 0xC0) == 0x80;
                cp = cp << 6 | (cc & 0x3Fu);
            }
        }
        if (n > 1 && !valid) {
            cp = c;
            i += 1;
        } else {
            i += n;
        }
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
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

// UTF-16 turned into UTF-8 a piece at a time, as decode() turns a whole file.
class Utf16Pieces {
public:
    explicit Utf16Pieces(bool littleEndian) : le_(littleEndian) {}
    void feed(std::string_view bytes, std::string& out) {
        for (char b : bytes) {
            if (!haveByte_) {
                byte_ = static_cast<unsigned char>(b);
                haveByte_ = true;
                continue;
            }
            haveByte_ = false;
            const auto c = static_cast<unsigned char>(b);
            take(le_ ? static_cast<uint32_t>(byte_ | c << 8) : static_cast<uint32_t>(byte_ << 8 | c), out);
        }
    }
    void finish(std::string& out) {
        if (high_) appendUtf8(out, 0xFFFD);
        high_ = 0;
    }

private:
    void take(uint32_t unit, std::string& out) {
        if (high_) {
            const uint32_t high = high_;
            high_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            appendUtf8(out, 0xFFFD);  // half a pair
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            high_ = unit;
        else
            appendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }

    bool le_;
    bool haveByte_ = false;
    unsigned char byte_ = 0;
    uint32_t high_ = 0;
};

// Splits text handed over a piece at a time into lines as forEachClassified splits a whole text: at
// LF, and past the last LF (known only at the end) at CR. Keeps at most kMaxKeptLine bytes of a line.
template <class F>
class LinePieces {
public:
    explicit LinePieces(F& f) : f_(f) {}
    // False once f has had enough.
    bool feed(std::string_view text) {
        while (!text.empty()) {
            const size_t nl = text.find('\n');
            keep(text.substr(0, nl == std::string_view::npos ? text.size() : nl));
            if (nl == std::string_view::npos) break;
            line_ += '\n';
            text.remove_prefix(nl + 1);
            const Line line = classify(line_, 0, line_.size() - 1, first_);
            first_ = false;
            const bool more = f_(line);  // before the line's text goes: line looks into it
            line_.clear();
            if (!more) return false;
        }
        return true;
    }
    void finish() { forEachClassified(line_, f_, first_); }

private:
    void keep(std::string_view part) {
        line_.append(part.substr(0, kMaxKeptLine - std::min(kMaxKeptLine, line_.size())));
    }
    F& f_;
    std::string line_;
    bool first_ = true;
};

// Calls f(line) for every line of the settings file at path, read a piece at a time, until f returns
// false. The lines are UTF-8 (a UTF-16 file converted); encoding says how the file was stored. False
// when the file cannot be opened or read.
template <class F>
bool forEachFileLine(const std::string& path, Encoding& encoding, F&& f) {
    encoding = Encoding::Bytes;
    const int fd = lx::openRegularFile(path);
    if (fd < 0) return false;
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    LinePieces<F> lines(f);
    std::optional<Utf16Pieces> utf16;
    std::string piece(kReadPiece, '\0'), decoded;
    bool start = true;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        std::string_view bytes(piece.data(), static_cast<size_t>(n));
        if (start && n > 0) {
            // The byte-order mark is in the first two bytes; a first read of one byte is a file of one.
            start = false;
            const auto b0 = static_cast<unsigned char>(bytes[0]);
            const auto b1 = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
            if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
                encoding = b0 == 0xFF ? Encoding::Utf16Le : Encoding::Utf16Be;
                utf16.emplace(encoding == Encoding::Utf16Le);
                bytes.remove_prefix(2);
            }
        }
        if (n == 0) break;
        if (utf16) {
            decoded.clear();
            utf16->feed(bytes, decoded);
            bytes = decoded;
        }
        if (!lines.feed(bytes)) return true;
    }
    if (utf16) {
        decoded.clear();
        utf16->finish(decoded);
        if (!lines.feed(decoded)) return true;
    }
    lines.finish();
    return true;
}

// The first value of key in the first section of that name, from the lines forEach hands over.
template <class ForEach>
std::optional<std::string> findIn(ForEach&& forEach, std::string_view section, std::string_view key) {
    // The names asked for without their blanks; only the first section of a name counts, as the
    // Windows reader has it.
    section = lx::trim(section);
    key = lx::trim(key);
    bool inSection = false, sectionSeen = false;
    std::optional<std::string> found;
    forEach([&](const Line& line) {
        if (line.kind == Kind::Section) {
            if (sectionSeen) return false;  // past the first section of that name
            inSection = sectionSeen = lx::iequals(line.name, section);
        } else if (inSection && (line.kind == Kind::Key || line.kind == Kind::Comment) &&
                   lx::iequals(line.name, key)) {
            found = std::string(unquote(line.value));  // the first one wins
            return false;
        }
        return true;
    });
    return found;
}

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
    return findIn([&](auto&& f) { forEachClassified(text, f); }, section, key);
}

std::string LinuxProfile::update(std::string_view text, std::string_view section, std::string_view key,
                                 std::string_view value) {
    // As the reader: the names without their blanks, and only the first section of that name.
    section = lx::trim(section);
    key = lx::trim(key);
    bool inSection = false;
    bool sectionSeen = false;
    std::optional<Line> existing;
    size_t insertAt = 0;  // just past the header or the last key of the first section
    bool insertAfterUnterminated = false;
    forEachClassified(text, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            if (sectionSeen) return false;
            inSection = sectionSeen = lx::iequals(line.name, section);
            if (inSection) {
                insertAt = line.end;
                insertAfterUnterminated = !line.terminated;
            }
        } else if (inSection && line.kind == Kind::Key) {
            if (lx::iequals(line.name, key)) {
                existing = line;
                return false;
            }
            // After the last key, not after trailing comments: those usually introduce what follows.
            insertAt = line.end;
            insertAfterUnterminated = !line.terminated;
        }
        return true;
    });

    // The same value again is no change: the file stays as it is.
    if (existing && existing->value == value) return std::string(text);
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

namespace {
// A value as the Windows reader hands it out: at most 254 characters (of a UTF-16 file, its units).
std::string cutValue(std::string value, bool utf16) {
    if (!utf16) {
        if (value.size() > kMaxValue) value.resize(kMaxValue);
    } else {
        // Of a UTF-16 file, 254 of its units: whole letters, never half of one's UTF-8 bytes.
        size_t units = 0, at = 0;
        while (at < value.size()) {
            const auto c = static_cast<unsigned char>(value[at]);
            const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const size_t need = n == 4 ? 2 : 1;
            if (units + need > kMaxValue) break;
            units += need;
            at += n;
        }
        value.resize(std::min(at, value.size()));
    }
    return value;
}
}  // namespace

std::optional<LinuxProfile::Text> LinuxProfile::load(const std::string& path) {
    // The lines that can answer a read, each as the streaming reader keeps it (blank lines dropped):
    // a sparse gigabyte is a few lines here. A file whose lines would take more than kMaxHeldText is
    // not held; each read then goes through the file itself.
    Encoding encoding = Encoding::Bytes;
    Text text;
    bool tooBig = false;
    const bool read = forEachFileLine(path, encoding, [&](const Line& line) {
        if (line.kind == Kind::Blank) return true;
        if (text.text.size() + line.raw.size() > kMaxHeldText) {
            tooBig = true;
            return false;
        }
        text.text.append(line.raw);
        return true;
    });
    if (!read || tooBig) return std::nullopt;
    text.utf16 = encoding != Encoding::Bytes;
    return text;
}

std::string LinuxProfile::valueIn(const Text& text, std::string_view section, std::string_view key) {
    return cutValue(lookup(text.text, section, key), text.utf16);
}

std::string LinuxProfile::read(std::string_view section, std::string_view key, const std::string& path) {
    Encoding encoding = Encoding::Bytes;
    std::string value =
        findIn([&](auto&& f) { forEachFileLine(path, encoding, f); }, section, key).value_or(std::string());
    return cutValue(std::move(value), encoding != Encoding::Bytes);
}

bool LinuxProfile::store(std::string_view section, std::string_view key, std::string_view value,
                         const std::string& path) {
    const FolderLock lock(path);
    std::string text;
    auto fail = [&](std::string why) {
        setWriteFailure(std::move(why));
        return false;
    };
    // The Windows writer opens the file itself for writing, so a file the user may not write, or one
    // marked read-only, is refused even where its folder would allow a new file in its place.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return fail(std::strerror(errno));  // never replace a file we could not open
    } else {
        struct stat st;
        const bool statted = ::fstat(fd, &st) == 0;
        const int e = errno;
        std::string refused;
        if (!statted)
            refused = std::strerror(e);
        else if (!S_ISREG(st.st_mode))
            refused = "it is not a plain file";
        else if (!(st.st_mode & S_IWUSR))
            refused = "it is marked read-only";
        else if (st.st_size > kMaxRewrittenFile)
            refused = "it is larger than " + std::to_string(kMaxRewrittenFile / (1024 * 1024)) +
                      " MB, the most a settings file is rewritten at";
        auto read = refused.empty() ? lx::readOpenFile(fd) : std::nullopt;
        const int readError = errno;
        ::close(fd);
        if (!refused.empty()) return fail(refused);
        if (!read) return fail(std::strerror(readError));
        text = std::move(*read);
    }
    // Changed as the Windows writer changes it: every line end becomes CR LF, and the file keeps its
    // encoding. A write that changes nothing leaves the file as it is.
    Encoding encoding;
    const std::string lines = withCrLf(decode(std::move(text), encoding));
    const std::string updated = update(lines, section, key, value);
    if (updated == lines) return true;
    try {
        lx::writeUsersFile(path, encode(updated, encoding));
    } catch (const Failure& f) {
        return fail(f.number() > 0 ? std::strerror(f.number()) : f.description());
    }
    return true;
}

}  // namespace platform
