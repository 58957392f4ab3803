#pragma once
// What the Windows backend tests share: a temporary folder of their own, and a TCP server on
// 127.0.0.1 that answers with a fixed reply (at once or a byte at a time), says nothing, or is not there
// at all.
// Before windows.h, which would bring the old socket header.
#include <winsock2.h>
//
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace nimbrel::wintest {

// A fresh folder under %TEMP% (UTF-8 path), removed with its files at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& leaf = "nimbrel-test");
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

class TcpServer {
public:
    enum class Mode { Reply, Silent, Drip };
    // Reply: reads the request head, sends reply, closes. Silent: accepts and keeps quiet until stopped.
    // Drip: as Reply, but sends the reply one byte every 50 ms (a link that crawls but never stalls).
    TcpServer(Mode mode, std::string reply = {});
    ~TcpServer();
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The head of the last request received, and how many were answered.
    std::string lastRequest();
    int requests();

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void serve();
    Mode mode_;
    std::string reply_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    CRITICAL_SECTION lock_;
    std::string lastRequest_;
    int requests_ = 0;
};

// The environment variable's value, empty when unset.
std::string envText(const char* name);

}  // namespace nimbrel::wintest
