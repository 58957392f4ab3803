#pragma once
// One table of settings-file cases that both backends must answer alike: our own reader and writer on
// Linux (test_profile_crosscheck_linux.cpp) and the system's profile functions on Windows, under Wine
// (windows/test_profile_windows.cpp). Each case is a file as it stands, one read or one write, and what
// must come of it.
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::test {

// text (UTF-8) as UTF-16 with its byte-order mark, little- or big-endian, as Notepad saves "Unicode".
inline std::string utf16WithBom(std::string_view text, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned cp = c;
        size_t n = 1;
        if (c >= 0xE0) {
            cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0) {
            cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            n = 2;
        }
        unit(cp);  // the cases need no letters beyond the first 65,536
        i += n;
    }
    return out;
}

struct ProfileReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

struct ProfileWriteCase {
    const char* what;
    std::string before;  // "" : no file yet
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

inline std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

inline std::vector<ProfileReadCase> profileReadCases() {
    return {
        {"section and key ignore case", "[General]\r\nSplashScreen=1\r\n", "general", "SPLASHSCREEN", "1"},
        {"LF line ends", "[General]\nAutoSend=0\nAutoClose=1\n", "General", "AutoClose", "1"},
        {"blanks around key, value and section name", "[ Options ]\r\n  LogTimers \t=  1  \r\n", "Options",
         "LogTimers", "1"},
        {"double quotes taken off", "[G]\r\nEmailTo=\"Brindle Works <a@b>\"\r\n", "G", "EmailTo",
         "Brindle Works <a@b>"},
        {"single quotes taken off", "[G]\r\nK='  padded  '\r\n", "G", "K", "  padded  "},
        {"quotes inside stay", "[G]\r\nK=a \"b\" c\r\n", "G", "K", "a \"b\" c"},
        {"a comment line is no key of the name after its mark", "[G]\r\n;K=1\r\nJ=2\r\n", "G", "K", ""},
        {"a comment line answers for its whole name", "[G]\r\n;K=1\r\n", "G", ";K", "1"},
        {"hash line is no comment to the key after it", "[G]\r\n#K=1\r\nK=2\r\n", "G", "K", "2"},
        {"key of another section", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\n", "B", "K", ""},
        {"keys before any section belong to none", "K=1\r\n[G]\r\n", "G", "K", ""},
        {"duplicate keys the first wins", "[G]\r\nK=first\r\nk=second\r\n", "G", "K", "first"},
        {"empty value", "[G]\r\nKey=\r\n", "G", "Key", ""},
        {"value keeps its inner equals signs", "[G]\r\nK=a=b\r\n", "G", "K", "a=b"},
        {"missing section", "[G]\r\nK=1\r\n", "H", "K", ""},
        {"last line without line end", "[G]\r\nK=1", "G", "K", "1"},
        {"values longer than 254 characters are cut", "[G]\r\nK=" + std::string(300, 'x') + "\r\n", "G", "K",
         std::string(254, 'x')},
        {"settings of the program",
         "[Options]\r\nLogTimers=1\r\nDisableACCPAC=0\r\n\r\n[General]\r\nEmailTo=x@y\r\n", "General",
         "EmailTo", "x@y"},
        {"UTF-16 LE with a byte-order mark",
         utf16WithBom("[General]\r\nEmailTo=J\xC3\xBCrgen <j@example.com>\r\n"), "General", "EmailTo",
         "J\xC3\xBCrgen <j@example.com>"},
        {"UTF-16 BE with a byte-order mark",
         utf16WithBom("[General]\r\nEmailTo=J\xC3\xBCrgen <j@example.com>\r\n", true), "General", "EmailTo",
         "J\xC3\xBCrgen <j@example.com>"},
        {"of a UTF-16 file 254 letters", utf16WithBom("[G]\r\nK=" + repeated("\xC3\xBC", 300) + "\r\n"), "G",
         "K", repeated("\xC3\xBC", 254)},
        {"CR line ends", "[General]\rAutoSend=0\rAutoClose=1\r", "General", "AutoClose", "1"},
        {"blanks around the section name asked for", "[General]\r\nAutoSend=1\r\n", " General\t", "AutoSend",
         "1"},
        {"blanks around the key name asked for", "[General]\r\nAutoSend=1\r\n", "General", " AutoSend ", "1"},
        {"a section that appears twice: its first keys", "[G]\r\nA=1\r\n[H]\r\nX=1\r\n[G]\r\nB=2\r\n", "G",
         "A", "1"},
        {"a section that appears twice: only the first is read", "[G]\r\nA=1\r\n[H]\r\nX=1\r\n[G]\r\nB=2\r\n",
         "G", "B", ""},
    };
}

// The file after a write, as the cases compare it: without its blank lines. The system's writer (Wine's
// at least) writes the whole file anew without the blank lines between sections; ours keeps every line
// it did not change and puts a blank line before a new section. Everything else must agree.
inline std::string withoutBlankLines(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(pos, end - pos);
        if (line != "\r\n" && line != "\n") out += line;
        pos = end;
    }
    return out;
}

inline std::vector<ProfileWriteCase> profileWriteCases() {
    return {
        {"new file", "", "Options", "LogTimers", "1", "[Options]\r\nLogTimers=1\r\n"},
        {"replaces the value and keeps the other lines",
         "; settings\r\n[Options]\r\nLogTimers=0\r\nOther=1\r\n", "options", "LOGTIMERS", "1",
         "; settings\r\n[Options]\r\nLogTimers=1\r\nOther=1\r\n"},
        {"added after the last key of its section",
         "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nAutoSend=0\r\n", "Options", "DisableACCPAC", "0",
         "[Options]\r\nLogTimers=1\r\nDisableACCPAC=0\r\n\r\n[General]\r\nAutoSend=0\r\n"},
        {"section appended after a blank line", "[Options]\r\nLogTimers=1\r\n", "General", "SplashScreen",
         "1", "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nSplashScreen=1\r\n"},
        {"empty value written", "[G]\r\nK=1\r\n", "G", "K", "", "[G]\r\nK=\r\n"},
        {"only the first of duplicate keys is replaced", "[G]\r\nK=1\r\nK=2\r\n", "G", "K", "3",
         "[G]\r\nK=3\r\nK=2\r\n"},
        {"the value unchanged leaves the file as it is", "[G]\r\nK=1\r\n", "G", "K", "1", "[G]\r\nK=1\r\n"},
        {"LF line ends are written as CR LF", "[General]\nAutoSend=0\n", "General", "AutoClose", "1",
         "[General]\r\nAutoSend=0\r\nAutoClose=1\r\n"},
        {"CR line ends are written as CR LF", "[G]\rK=1\r", "G", "J", "2", "[G]\r\nK=1\r\nJ=2\r\n"},
        {"LF line ends and the value unchanged leave the file as it is", "[G]\nK=1\n", "G", "K", "1",
         "[G]\nK=1\n"},
        {"UTF-16 LE stays UTF-16 LE", utf16WithBom("[G]\r\nK=1\r\n"), "G", "EmailTo", "J\xC3\xBCrgen",
         utf16WithBom("[G]\r\nK=1\r\nEmailTo=J\xC3\xBCrgen\r\n")},
        {"UTF-16 BE stays UTF-16 BE", utf16WithBom("[G]\r\nK=1\r\n", true), "G", "K", "2",
         utf16WithBom("[G]\r\nK=2\r\n", true)},
        {"a section that appears twice gets the new key in the first",
         "[G]\r\nA=1\r\n[H]\r\nX=1\r\n[G]\r\nB=2\r\n", "G", "B", "3",
         "[G]\r\nA=1\r\nB=3\r\n[H]\r\nX=1\r\n[G]\r\nB=2\r\n"},
    };
}

}  // namespace nimbrel::test
