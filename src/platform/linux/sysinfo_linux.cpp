#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/linux/backends.h"
#include "platform/linux/file_io.h"
#include "platform/linux/os_bits.h"
#include "platform/linux/sysinfo_detail.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace lx {

std::string resolverDomain(std::string_view resolvConf) {
    std::string domain;
    forEachLine(resolvConf, [&](std::string_view line) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') return;
        const size_t end = line.find_first_of(" \t");
        if (end == std::string_view::npos) return;
        const std::string_view keyword = line.substr(0, end);
        if (keyword != "domain" && keyword != "search") return;
        std::string_view rest = trim(line.substr(end));
        rest = rest.substr(0, rest.find_first_of(" \t"));
        while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
        domain = std::string(rest);
    });
    return domain;
}

std::string domainFromNames(std::string_view nisDomain, std::string_view hostName) {
    nisDomain = trim(nisDomain);
    if (!nisDomain.empty() && nisDomain != "(none)") return std::string(nisDomain);
    const size_t dot = hostName.find('.');
    if (dot != std::string_view::npos && dot + 1 < hostName.size())
        return std::string(hostName.substr(dot + 1));
    return {};
}

}  // namespace lx

namespace {

using lx::nonEmptyEnv;

std::string hostName() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string passwdEntry(bool wantHome) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd pw, *result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result) return {};
    const char* v = wantHome ? result->pw_dir : result->pw_name;
    return v ? std::string(v) : std::string();
}

void fillExePath(std::string& exePath) {
    if (!exePath.empty()) return;
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return;
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    // The kernel marks a program file replaced while it runs; the name is still the one that ran.
    constexpr std::string_view kDeleted = " (deleted)";
    if (buf.size() > kDeleted.size() &&
        buf.compare(buf.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        buf.resize(buf.size() - kDeleted.size());
    exePath = std::move(buf);
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(std::vector<std::string> args) : args_(std::move(args)) {}

std::string LinuxSystemInfo::computerName() {
    const std::string host = hostName();
    return host.substr(0, host.find('.'));
}

std::string LinuxSystemInfo::domainName() {
    char nis[256] = {};
    if (getdomainname(nis, sizeof nis - 1) != 0) nis[0] = '\0';
    std::string domain = lx::domainFromNames(nis, hostName());
    if (!domain.empty()) return domain;
    // The resolver's own file only: a DNS lookup could keep the report waiting.
    if (auto conf = lx::readWholeFile("/etc/resolv.conf")) return lx::resolverDomain(*conf);
    return {};
}

std::optional<std::string> LinuxSystemInfo::env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string LinuxSystemInfo::loginName() {
    for (const char* name : {"USER", "LOGNAME"}) {
        std::string v = nonEmptyEnv(name);
        if (!v.empty()) return v;
    }
    return passwdEntry(false);
}

std::vector<NetworkAdapter> LinuxSystemInfo::ipAdapters() {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) raiseErrno(errno, "Cannot list the network adapters");
    std::unique_ptr<struct ifaddrs, void (*)(struct ifaddrs*)> owner(list, freeifaddrs);

    std::vector<NetworkAdapter> adapters;
    for (const struct ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) continue;
        NetworkAdapter* adapter = nullptr;
        for (auto& known : adapters)
            if (known.name == a->ifa_name) adapter = &known;
        if (!adapter) {
            adapters.push_back({a->ifa_name, {}});
            adapter = &adapters.back();
        }
        adapter->ipAddresses.push_back(text);
    }
    return adapters;
}

bool LinuxSystemInfo::is64BitOs() { return lx::kernelIs64Bit(); }

std::string LinuxSystemInfo::programFolder() {
    fillExePath(exePath_);
    const size_t slash = exePath_.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : exePath_.substr(0, slash);
}

std::string LinuxSystemInfo::executableName() {
    std::string name = executableDisplayName();
    if (name.size() > 4 && lx::endsWithNoCase(name, ".exe")) name.resize(name.size() - 4);
    return name;
}

std::string LinuxSystemInfo::executableDisplayName() {
    fillExePath(exePath_);
    const size_t slash = exePath_.rfind('/');
    return slash == std::string::npos ? exePath_ : exePath_.substr(slash + 1);
}

std::string LinuxSystemInfo::commandLine() {
    std::string line;
    for (size_t i = 0; i < args_.size(); ++i) {
        if (i) line += ' ';
        line += args_[i];
    }
    return line;
}

std::string LinuxSystemInfo::userStateFolder() {
    const std::string xdg = withoutTrailingSlashes(nonEmptyEnv("XDG_STATE_HOME"));
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/Nimbrel";  // relative values are to be ignored
    std::string home = nonEmptyEnv("HOME");
    if (home.empty()) home = passwdEntry(true);
    home = withoutTrailingSlashes(home);
    if (!home.empty() && home[0] == '/') return (home == "/" ? "" : home) + "/.local/state/Nimbrel";
    return "/tmp/Nimbrel-" + std::to_string(geteuid());
}

}  // namespace platform
