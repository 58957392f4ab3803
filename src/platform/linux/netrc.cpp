#include "platform/linux/netrc.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/linux/file_io.h"
#include "platform/linux/text_util.h"

namespace platform::lx {

namespace {

// The text as tokens, without comments and macro bodies.
std::vector<std::string> tokensOf(std::string_view text) {
    std::vector<std::string> tokens;
    bool skippingMacro = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (skippingMacro) {
            // A macro runs up to the first empty line.
            if (trim(line).empty()) skippingMacro = false;
            continue;
        }
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i >= line.size() || line[i] == '#') break;  // the rest of the line is a comment
            std::string token;
            if (line[i] == '"') {
                for (++i; i < line.size() && line[i] != '"'; ++i) {
                    char c = line[i];
                    if (c == '\\' && i + 1 < line.size()) {
                        c = line[++i];
                        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                    }
                    token += c;
                }
                ++i;  // the closing quote
            } else {
                while (i < line.size() && !isBlank(line[i])) token += line[i++];
            }
            if (token == "macdef") {
                skippingMacro = true;  // its name ends the line, its body follows
                break;
            }
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

}  // namespace

std::optional<NetrcLogin> netrcLoginFor(std::string_view text, std::string_view host, std::string_view user) {
    const std::vector<std::string> tokens = tokensOf(text);
    bool matches = false, hasLogin = false, hasPassword = false;
    NetrcLogin entry;
    auto applies = [&] {
        return matches && (hasLogin || hasPassword) && (user.empty() || entry.user == user);
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& word = tokens[i];
        const bool more = i + 1 < tokens.size();
        if (word == "machine" || word == "default") {
            if (applies()) return entry;
            entry = {};
            hasLogin = hasPassword = false;
            matches = word == "default" || (more && iequals(tokens[i + 1], host));
            if (word == "machine" && more) ++i;
        } else if (word == "login" && more) {
            entry.user = tokens[++i];
            hasLogin = true;
        } else if (word == "password" && more) {
            entry.password = tokens[++i];
            hasPassword = true;
        } else if (word == "account" && more) {
            ++i;
        }
    }
    if (applies()) return entry;
    return std::nullopt;
}

std::optional<std::string> readNetrcFile(const std::string& path) {
    const int fd = lx::openRegularFile(path);  // a FIFO or a folder there is no netrc
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && st.st_size <= static_cast<off_t>(kNetrcMaxBytes)) {
        std::string bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                text = std::move(bytes);
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
            if (bytes.size() > kNetrcMaxBytes) break;  // grew while we read
        }
    }
    ::close(fd);
    return text;
}

std::string defaultNetrcPath() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        struct passwd pw, *found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    if (home.back() != '/') home += '/';
    return home + ".netrc";
}

}  // namespace platform::lx
