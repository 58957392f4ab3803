// What the shared libcurl clients need of Linux, and the SMTP client's login from the netrc file.
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/curl/curl_system.h"
#include "platform/linux/backends.h"
#include "platform/linux/curl_init.h"
#include "platform/linux/netrc.h"

namespace platform {

namespace curlx {

void initCurl() { lx::initCurl(); }

void prepareTls() { lx::loadTlsConfiguration(); }

std::string withTlsErrorTexts(std::string message) { return lx::withTlsErrorTexts(std::move(message)); }

curl_socket_t openSocket(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

void shutdownSocket(curl_socket_t s) { ::shutdown(s, SHUT_RDWR); }

int closeSocket(curl_socket_t s) { return ::close(s); }

bool bytesWaiting(curl_socket_t s) {
    char byte;
    return ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void ignoreBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

long utcOffsetMinutes(std::time_t t) { return localTime(t).tm_gmtoff / 60; }

std::FILE* openForReading(const std::string& path) { return std::fopen(path.c_str(), "rbe"); }

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace curlx

std::optional<SmtpLogin> CurlMail::storedLogin(const std::string& host, const std::string& user) {
    const std::optional<std::string> netrc =
        lx::readNetrcFile(netrcFile_.empty() ? lx::defaultNetrcPath() : netrcFile_);
    if (!netrc) return std::nullopt;
    if (auto entry = lx::netrcLoginFor(*netrc, host, user)) return SmtpLogin{entry->user, entry->password};
    return std::nullopt;
}

}  // namespace platform
