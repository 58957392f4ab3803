#include "compare/log_lines.h"

#include <cstring>

#include "platform/filesystem.h"

namespace nimbrel {

namespace {
std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}
}  // namespace

bool TextLines::next(std::string_view& line, bool& whole) {
    if (pos_ >= text_.size()) return false;
    const size_t lf = text_.find('\n', pos_);
    whole = lf != std::string_view::npos;
    line = withoutCr(text_.substr(pos_, whole ? lf - pos_ : std::string_view::npos));
    pos_ = whole ? lf + 1 : text_.size();
    return true;
}

FileLines::FileLines(platform::FileSystem& fs, const std::string& path) : in_(fs.openForReading(path)) {
    buffer_.resize(kMaxRowBytes + kReadPieceBytes);
}

FileLines::~FileLines() = default;

bool FileLines::fill() {
    if (eof_) return false;
    // What is kept moves to the front; a kept part never exceeds the cap, so a piece always fits.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const size_t n = in_->read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

bool FileLines::next(std::string_view& line, bool& whole) {
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const void* lf = std::memchr(start, '\n', end_ - begin_);
        if (skipping_) {
            // The rest of a row cut at the cap: dropped piece by piece, never held.
            if (lf) {
                begin_ = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.data()) + 1;
                skipping_ = false;
                continue;
            }
            begin_ = end_;
            if (!fill()) return false;
            continue;
        }
        if (lf) {
            const size_t len = static_cast<size_t>(static_cast<const char*>(lf) - start);
            line = withoutCr(std::string_view(start, std::min(len, kMaxRowBytes)));
            whole = true;
            begin_ += len + 1;
            return true;
        }
        if (end_ - begin_ >= kMaxRowBytes) {
            line = std::string_view(start, kMaxRowBytes);
            whole = true;
            begin_ += kMaxRowBytes;
            skipping_ = true;
            return true;
        }
        if (!fill()) {
            if (begin_ == end_) return false;
            line = withoutCr(std::string_view(buffer_.data() + begin_, end_ - begin_));
            whole = false;
            begin_ = end_;
            return true;
        }
    }
}

}  // namespace nimbrel
