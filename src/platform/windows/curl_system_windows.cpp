// What the shared libcurl clients need of Windows, the SMTP client's login from the Credential Manager,
// and the choice between SMTP and Outlook.
#include <windows.h>
#include <winsock2.h>
// After windows.h, which they need.
#include <wincred.h>

#include <cstdio>
#include <mutex>

#include "platform/curl/curl_system.h"
#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace curlx {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Schannel takes its certificates from the Windows store: nothing to read first.
void prepareTls() {}

// Schannel's words are in libcurl's text already.
std::string withTlsErrorTexts(std::string message) { return message; }

curl_socket_t openSocket(int family, int type, int protocol) {
    // As socket() makes it (overlapped), and never inherited by a program started meanwhile.
    return WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

void shutdownSocket(curl_socket_t s) { ::shutdown(s, SD_BOTH); }

int closeSocket(curl_socket_t s) { return ::closesocket(s); }

bool bytesWaiting(curl_socket_t s) {
    u_long waiting = 0;
    return ::ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting > 0;
}

// Windows has no SIGPIPE: a write to a closed connection fails by itself.
void ignoreBrokenPipe() {}

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

long utcOffsetMinutes(std::time_t t) {
    std::tm local = localTime(t);
    // The local clock's reading taken as if it were UTC, less the moment itself.
    return static_cast<long>((_mkgmtime(&local) - t) / 60);
}

std::FILE* openForReading(const std::string& path) { return _wfopen(win::widePath(path).c_str(), L"rb"); }

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace curlx

std::optional<SmtpLogin> CredentialSmtpMail::storedLogin(const std::string& host, const std::string& user) {
    // A generic credential named after the server, as `cmdkey /generic:HOST /user:NAME /pass` stores it.
    PCREDENTIALW credential = nullptr;
    if (host.empty() || !CredReadW(win::widen(host).c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    SmtpLogin login;
    if (credential->UserName) login.user = win::narrow(credential->UserName);
    // The password as the Credential Manager keeps it: UTF-16 text without an end.
    const auto* blob = reinterpret_cast<const wchar_t*>(credential->CredentialBlob);
    if (blob && credential->CredentialBlobSize >= sizeof(wchar_t))
        login.password =
            win::narrow(std::wstring_view(blob, credential->CredentialBlobSize / sizeof(wchar_t)));
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    if (login.user.empty() && login.password.empty()) return std::nullopt;
    if (!user.empty() && login.user != user) return std::nullopt;
    return login;
}

bool WindowsMail::usesOutlook(const MailServer& server) { return !server.named; }

bool WindowsMail::available(const MailServer& server) {
    return usesOutlook(server) ? outlook.available(server) : smtp.available(server);
}

MailResult WindowsMail::send(const MailServer& server, const MailMessage& message,
                             const MailOptions& options) {
    return usesOutlook(server) ? outlook.send(server, message, options) : smtp.send(server, message, options);
}

}  // namespace platform
