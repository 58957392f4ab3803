#include "logbrowser/log_viewer.h"

#include <algorithm>

#include "core/app.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/filesystem.h"
#include "platform/platform.h"

namespace nimbrel {

std::vector<int> LogViewerLayout::RowTabStops(std::string_view line) {
    const size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) return {};
    size_t end = tab;
    while (end < line.size() && line[end] == '\t') ++end;
    const int tabs = int(end - tab);
    if (tabs > 4 || line.substr(end, 2) != ": ") return {};
    // Columns of characters: a label's width is its count of characters (UTF-8 continuation bytes are
    // no characters of their own).
    int label = 0;
    for (size_t i = 0; i < tab; ++i) label += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    std::vector<int> stops;
    if (label + tabs > kColonColumn) {
        // Longer than any label of the log: each TAB a column on.
        for (int i = 1; i <= tabs; ++i) stops.push_back(label + i);
        return stops;
    }
    // The TABs share the room up to the colon's column; the last reaches it.
    for (int i = 1; i <= tabs; ++i) stops.push_back(label + ((kColonColumn - label) * i + tabs - 1) / tabs);
    return stops;
}

int LogViewerLayout::NextTabColumn(const std::vector<int>& stops, int column) {
    const auto next = std::upper_bound(stops.begin(), stops.end(), column);
    return next != stops.end() ? *next : (column / kTabColumns + 1) * kTabColumns;
}

namespace {

// Code page 1252 for every byte, whatever UTF-8 it may also be.
std::string codePageText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        if (static_cast<unsigned char>(ch) < 0x80)
            out += ch;
        else
            out += TextAsUtf8(std::string_view(&ch, 1));  // a lone high byte is never UTF-8
    }
    return out;
}

// Where a UTF-8 sequence cut by the end of bytes begins, bytes.size() when none is cut.
size_t cutSequence(std::string_view bytes) {
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

size_t readUpTo(platform::InputFile& in, std::string& buffer, size_t bytes) {
    buffer.resize(bytes);
    size_t got = 0;
    while (got < bytes) {
        const size_t n = in.read(buffer.data() + got, bytes - got);
        if (n == 0) break;
        got += n;
    }
    buffer.resize(got);
    return got;
}

}  // namespace

std::string PieceDecoder::decode(std::string_view bytes, bool last, bool& restart) {
    restart = false;
    std::string chunk = carry_ + std::string(bytes);
    carry_.clear();
    if (codePage_) return codePageText(chunk);
    const size_t cut = last ? chunk.size() : cutSequence(chunk);
    std::string body = chunk.substr(0, cut);
    std::string text = TextAsUtf8(body);
    if (text.size() == body.size()) {
        // Valid UTF-8: it comes back unchanged.
        carry_ = chunk.substr(cut);
        for (char ch : body)
            if (static_cast<unsigned char>(ch) >= 0x80) asciiSoFar_ = false;
        return text;
    }
    codePage_ = true;
    if (!asciiSoFar_) {
        restart = true;
        return {};
    }
    // Only ASCII was given out, which reads the same in the code page: the rest follows in it.
    return codePageText(chunk);
}

LogDetails::LogDetails(App& app, LogViewerView& view) : app_(app), view_(view) {}
LogDetails::~LogDetails() = default;

bool LogDetails::startPieces(const std::string& path, bool codePage) {
    in_ = app_.platform.fs.openForReading(path);
    path_ = path;
    decoder_ = PieceDecoder(codePage);
    std::string bytes;
    readUpTo(*in_, bytes, kFirstPieceBytes);
    if (bytes.empty()) {
        in_.reset();
        return false;
    }
    bool restart = false;
    std::string text = decoder_.decode(bytes, false, restart);
    view_.setText(std::move(text));
    return true;
}

void LogDetails::Form_Load() {
    Procedure proc{app_, "frmLogDetails.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { view_.setFile(app_.selectedLogPath); });
        step([&] { ReadLog(app_.selectedLogPath); });
    });
}

void LogDetails::ReadLog(const std::string& path) {
    Procedure proc{app_, "frmLogDetails.ReadLog"};
    proc.run([&](Step& step) {
        auto& fs = app_.platform.fs;
        std::string bytes;
        bool shown = false;
        step([&] {
            // Opened for reading with "create if missing", as the classic text stream does.
            if (!fs.attributes(path)) fs.appendOwnText(path, "");
            if (view_.takesPieces())
                // The first screen costs its piece of the file, however long the file is.
                shown = startPieces(path, false);
            else
                bytes = fs.readFile(path);
            // Reading all of an empty text stream fails.
            if (bytes.empty() && !shown) platform::raise(62, "Input past end of file");
        });
        if (!shown) step([&] { view_.setText(TextAsUtf8(bytes)); });
    });
}

bool LogDetails::ReadMore() {
    if (!in_) return false;
    Procedure proc{app_, "frmLogDetails.ReadLog"};
    bool done = false;
    proc.run([&](Step& step) {
        step([&] {
            std::string bytes;
            const bool last = readUpTo(*in_, bytes, kPieceBytes) == 0;
            bool restart = false;
            std::string text = decoder_.decode(bytes, last, restart);
            if (restart) {
                // Not UTF-8 after all: the whole file again, as the code page.
                startPieces(path_, true);
            } else {
                if (!text.empty()) view_.appendText(std::move(text));
                if (last) in_.reset();
            }
            done = true;
        });
    });
    // A piece that could not be read ends the reading; what was shown stays.
    if (!done) in_.reset();
    return in_ != nullptr;
}

void LogDetails::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmLogDetails.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Close") CloseMe();
        });
    });
}

void LogDetails::CloseMe() {
    Procedure proc{app_, "frmLogDetails.CloseMe"};
    proc.run([&](Step& step) { step([&] { view_.closeWindow(); }); });
}

void SessionDetails::Form_Load() {
    Procedure proc{app_, "frmSession.Form_Load"};
    proc.run([&](Step& step) { step([&] { view_.setText(TextAsUtf8(app_.run.log.plainText())); }); });
}

void SessionDetails::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmSession.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Close") CloseMe();
        });
    });
}

void SessionDetails::CloseMe() {
    Procedure proc{app_, "frmSession.CloseMe"};
    proc.run([&](Step& step) { step([&] { view_.closeWindow(); }); });
}

}  // namespace nimbrel
