#pragma once
// The lines of a saved log as they come: from a text in memory, or from a file read piece by piece, so
// that reading costs what is read and not the size of the file.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class FileSystem;
class InputFile;
}  // namespace platform

namespace nimbrel {

// The longest row kept from a file. No row the program writes comes near it; a longer one (a file that
// is no log, a line without end) keeps its first kMaxRowBytes and the rest of the line is passed over
// unread, so a 1 GB file without a line end costs one piece of the file.
inline constexpr size_t kMaxRowBytes = 64 * 1024;
// What a file is read in: one read per piece.
inline constexpr size_t kReadPieceBytes = 64 * 1024;

class LogLines {
public:
    virtual ~LogLines() = default;
    // The next line without its line end (LF or CR LF); whole when a line end followed it (a row cut at
    // kMaxRowBytes counts as whole). False at the end. The line stays valid until the next call.
    virtual bool next(std::string_view& line, bool& whole) = 0;
};

// A text in memory, read in place (no cap: the text is already held).
class TextLines : public LogLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line, bool& whole) override;

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// A file read through platform::FileSystem::openForReading. Throws platform::Failure when it cannot
// be opened or read.
class FileLines : public LogLines {
public:
    FileLines(platform::FileSystem& fs, const std::string& path);
    ~FileLines() override;
    bool next(std::string_view& line, bool& whole) override;

private:
    // Reads one more piece after what is kept; false at the end of the file.
    bool fill();
    std::unique_ptr<platform::InputFile> in_;
    std::string buffer_;
    size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // passing over the rest of a row cut at the cap
};

}  // namespace nimbrel
