#include <sys/utsname.h>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

constexpr std::string_view kCurrentVersion =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";

bool isValue(std::string_view fullPath, std::string_view valueName) {
    return fullPath.size() == kCurrentVersion.size() + valueName.size() &&
           lx::iequals(fullPath.substr(0, kCurrentVersion.size()), kCurrentVersion) &&
           lx::iequals(fullPath.substr(kCurrentVersion.size()), valueName);
}

// An os-release value with the shell quoting and escapes that the format allows taken off.
std::string unquoteShell(std::string_view raw) {
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                out += c;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && i + 1 < raw.size() &&
                     std::string_view("$\"\\`").find(raw[i + 1]) != std::string_view::npos)
                out += raw[++i];
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            out += raw[++i];
        } else {
            out += c;
        }
    }
    return out;
}

std::string underRoot(const std::string& root, std::string_view relative) {
    std::string path = root;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(relative);
    return path;
}

}  // namespace

LinuxRegistry::LinuxRegistry(std::string root) : root_(std::move(root)) {}

std::string LinuxRegistry::osProductName(std::string_view osRelease) {
    std::string prettyName, name, version;
    bool havePretty = false;
    lx::forEachLine(osRelease, [&](std::string_view line) {
        line = lx::trim(line);
        if (line.empty() || line[0] == '#') return;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return;
        const std::string_view key = lx::trim(line.substr(0, eq));
        const std::string_view raw = lx::trim(line.substr(eq + 1));
        if (key == "PRETTY_NAME") {
            prettyName = unquoteShell(raw);
            havePretty = true;
        } else if (key == "NAME") {
            name = unquoteShell(raw);
        } else if (key == "VERSION") {
            version = unquoteShell(raw);
        }
    });
    if (havePretty && !prettyName.empty()) return prettyName;
    if (name.empty()) return {};
    return version.empty() ? name : name + " " + version;
}

RegistryValue LinuxRegistry::read(const std::string& fullPath) {
    if (isValue(fullPath, "ProductName")) {
        // /usr/lib/os-release is where the file lives when /etc holds no copy of it.
        auto text = lx::readWholeFile(underRoot(root_, "etc/os-release"));
        if (!text) text = lx::readWholeFile(underRoot(root_, "usr/lib/os-release"));
        if (!text) return std::monostate{};
        std::string product = osProductName(*text);
        if (product.empty()) return std::monostate{};
        return product;
    }
    if (isValue(fullPath, "CSDVersion")) {
        std::string release;
        if (root_ == "/") {
            struct utsname u;
            if (uname(&u) == 0) release = u.release;
        } else if (auto text = lx::readWholeFile(underRoot(root_, "proc/sys/kernel/osrelease"))) {
            release = std::string(lx::trim(*text));
        }
        if (release.empty()) return std::monostate{};
        return release;
    }
    // Owner, organisation, uninstall entries, database and reporting products have no home on Linux.
    return std::monostate{};
}

bool LinuxRegistry::keyExists(RootKey, const std::string&) { return false; }

}  // namespace platform
