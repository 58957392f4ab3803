#include "route_server.h"

// Before windows.h, which would bring the old socket header.
#include <winsock2.h>
//
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace nimbrel::win32test {

struct RouteServer::State {
    std::vector<Route> routes;
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
    mutable std::mutex lock;
    std::vector<std::string> requests;

    void answer(SOCKET client) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, size_t(n));
        }
        const size_t end = head.find("\r\n\r\n") + 4;
        // A body announced with the request is read before the answer.
        size_t bodyLength = 0;
        for (const char* name : {"Content-Length:", "content-length:"})
            if (size_t at = head.find(name); at != std::string::npos && at < end)
                bodyLength = size_t(std::strtoul(head.c_str() + at + 15, nullptr, 10));
        size_t have = head.size() - end;
        while (have < bodyLength) {
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            have += size_t(n);
        }
        const std::string line = head.substr(0, head.find("\r\n"));
        {
            std::lock_guard<std::mutex> g(lock);
            requests.push_back(line);
        }
        const size_t pathStart = line.find(' ') + 1;
        const std::string path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
        Route reply{"", 404, "not here"};
        for (const Route& r : routes)
            if (path.rfind(r.prefix, 0) == 0) {
                reply = r;
                break;
            }
        const bool headOnly = line.rfind("HEAD ", 0) == 0;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                          (reply.status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        if (!headOnly) out += reply.body;
        size_t sent = 0;
        while (sent < out.size()) {
            const int n = send(client, out.data() + sent, int(out.size() - sent), 0);
            if (n <= 0) break;
            sent += size_t(n);
        }
        shutdown(client, SD_SEND);
    }

    void serve() {
        while (!stop) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener, &ready);
            timeval wait{0, 100 * 1000};
            if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
            SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            answer(client);
            closesocket(client);
        }
    }
};

RouteServer::RouteServer(std::vector<Route> routes) : state_(std::make_unique<State>()) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    state_->routes = std::move(routes);
    state_->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(state_->listener, 16);
    int size = sizeof address;
    getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size);
    state_->port = ntohs(address.sin_port);
    state_->thread = std::thread([s = state_.get()] { s->serve(); });
}

RouteServer::~RouteServer() {
    state_->stop = true;
    state_->thread.join();
    closesocket(state_->listener);
    WSACleanup();
}

std::string RouteServer::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

std::vector<std::string> RouteServer::requests() const {
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->requests;
}

}  // namespace nimbrel::win32test
