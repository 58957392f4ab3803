// Showing a file in the desktop's file manager: the freedesktop FileManager1 call over D-Bus, which the
// common file managers answer by opening the folder with the file selected; where none answers, the
// folder opened by xdg-open.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/linux/backends.h"

namespace platform {

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/" + program;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A file:// address of an absolute path, every byte beyond the unreserved ones escaped.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace

bool LinuxFileSystem::showInFileManager(const std::string& path) {
    struct stat st {};
    const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const size_t cut = path.find_last_of('/');
    const std::string parent = folder || cut == std::string::npos ? path : path.substr(0, cut == 0 ? 1 : cut);
    const bool dbus = onPath("dbus-send"), xdg = onPath("xdg-open");
    if (!dbus && !xdg) return false;
    const std::string items = "array:string:" + fileUri(path);
    // A child that leaves at once (reaped here) and a grandchild that does the work and is nobody's to wait
    // for: the window never waits on the file manager.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        if (dbus && !folder) {
            const pid_t call = ::fork();
            if (call == 0) {
                ::execlp("dbus-send", "dbus-send", "--session", "--print-reply", "--reply-timeout=3000",
                         "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1.ShowItems", items.c_str(), "string:", nullptr);
                ::_exit(127);
            }
            int status = 0;
            if (call > 0 && ::waitpid(call, &status, 0) == call && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0)
                ::_exit(0);
        }
        if (xdg) ::execlp("xdg-open", "xdg-open", parent.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

}  // namespace platform
