#include "win_test_support.h"

#include <vector>

#include "platform/windows/win_text.h"

namespace nimbrel::wintest {

namespace {

struct WinsockUp {
    WinsockUp() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
    }
};
WinsockUp& winsock() {
    static WinsockUp up;
    return up;
}

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = folder + L"\\" + name;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(full);
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder(const std::string& leaf) {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    static int counter = 0;
    path_ = platform::win::narrow(base) + leaf + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    CreateDirectoryW(platform::win::widen(path_).c_str(), nullptr);
}

TempFolder::~TempFolder() { removeTree(platform::win::widen(path_)); }

TcpServer::TcpServer(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
    winsock();
    InitializeCriticalSection(&lock_);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    int size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

TcpServer::~TcpServer() {
    stop_ = true;
    closesocket(listener_);
    thread_.join();
    DeleteCriticalSection(&lock_);
}

std::string TcpServer::lastRequest() {
    EnterCriticalSection(&lock_);
    std::string r = lastRequest_;
    LeaveCriticalSection(&lock_);
    return r;
}

void TcpServer::serve() {
    std::vector<SOCKET> quiet;
    while (!stop_) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval tv{0, 50000};
        if (select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        SOCKET c = accept(listener_, nullptr, nullptr);
        if (c == INVALID_SOCKET) break;
        if (mode_ == Mode::Silent) {
            quiet.push_back(c);
            continue;
        }
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, n);
        }
        // Read the body too: closing with unread bytes would reset the connection under the reply.
        const size_t end = head.find("\r\n\r\n");
        size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "})
            if (const size_t at = head.find(name); at != std::string::npos && at < end)
                length = std::strtoul(head.c_str() + at + 16, nullptr, 10);
        while (end != std::string::npos && head.size() < end + 4 + length) {
            const int n = recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, n);
        }
        EnterCriticalSection(&lock_);
        lastRequest_ = head;
        ++requests_;
        LeaveCriticalSection(&lock_);
        if (mode_ == Mode::Drip) {
            for (size_t i = 0; i < reply_.size() && !stop_; ++i) {
                if (send(c, reply_.data() + i, 1, 0) != 1) break;  // the client went
                Sleep(50);
            }
        } else {
            send(c, reply_.data(), static_cast<int>(reply_.size()), 0);
        }
        shutdown(c, SD_SEND);
        closesocket(c);
    }
    for (SOCKET c : quiet) closesocket(c);
}

int TcpServer::requests() {
    EnterCriticalSection(&lock_);
    const int n = requests_;
    LeaveCriticalSection(&lock_);
    return n;
}

int TcpServer::closedPort() {
    winsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    closesocket(s);
    return ntohs(a.sin_port);
}

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace nimbrel::wintest
