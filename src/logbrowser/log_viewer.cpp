#include "logbrowser/log_viewer.h"

#include "core/app.h"
#include "core/procedure.h"

namespace nimbrel {

namespace {
// The Unicode code points of 0x80..0x9F in code page 1252 (0 where it has none: shown as U+FFFD).
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + more >= s.size()) return false;
        char32_t cp = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

void putUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string LogText(std::string_view bytes) {
    if (validUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            putUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
        else
            putUtf8(out, c);
    }
    return out;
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
        step([&] {
            // Opened for reading with "create if missing", as the classic text stream does.
            if (!fs.attributes(path)) fs.appendText(path, "");
            bytes = fs.readFile(path);
            // Reading all of an empty text stream fails.
            if (bytes.empty()) platform::raise(62, "Input past end of file");
        });
        step([&] { view_.setText(LogText(bytes)); });
    });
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
    proc.run([&](Step& step) { step([&] { view_.setText(LogText(app_.run.log.plainText())); }); });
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
