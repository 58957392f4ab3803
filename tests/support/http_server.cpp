#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace nimbrel::test {

namespace {

[[noreturn]] void fail(const std::string& what, int err) {
    throw std::runtime_error("test HTTP server: " + what + ": " + std::strerror(err));
}

// Every byte outside printable ASCII as \u00XX: the server reads each character back as one byte.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x100) {
        out += static_cast<char>(code);  // Latin-1: the byte itself
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A JSON array of strings, as the server writes them; throws on anything else.
std::vector<std::string> parseStrings(const std::string& line) {
    std::vector<std::string> items;
    size_t i = 0;
    auto ws = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    };
    auto bad = [&] { throw std::runtime_error("test HTTP server: unreadable log line: " + line); };
    ws();
    if (i >= line.size() || line[i++] != '[') bad();
    ws();
    if (i < line.size() && line[i] == ']') return items;
    for (;;) {
        ws();
        if (i >= line.size() || line[i++] != '"') bad();
        std::string s;
        for (;;) {
            if (i >= line.size()) bad();
            char c = line[i++];
            if (c == '"') break;
            if (c != '\\') {
                s += c;
                continue;
            }
            if (i >= line.size()) bad();
            c = line[i++];
            switch (c) {
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'u':
                    if (i + 4 > line.size()) bad();
                    appendUtf8(s, static_cast<unsigned>(std::stoul(line.substr(i, 4), nullptr, 16)));
                    i += 4;
                    break;
                default:
                    s += c;  // \" \\ \/
            }
        }
        items.push_back(std::move(s));
        ws();
        if (i >= line.size()) bad();
        if (line[i] == ']') return items;
        if (line[i++] != ',') bad();
    }
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string urlFor(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

std::string HttpServer::Request::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return v;
    return {};
}

bool HttpServer::Request::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameName(h.first, name); });
}

HttpServer::HttpServer(std::vector<Route> routes, const std::string& folder, const Tls& tls)
    : tls_(!tls.certFile.empty()) {
    dir_ = MakeScratchFolder("nimbrel-http");

    std::ostringstream json;
    json << "{\"routes\": [";
    for (size_t i = 0; i < routes.size(); ++i) {
        const Route& r = routes[i];
        const std::string bodyFile = dir_ + "/body-" + std::to_string(i);
        std::ofstream(bodyFile, std::ios::binary) << r.body;
        json << (i ? ",\n" : "\n") << "{\"path\": " << jsonText(r.path)
             << ", \"method\": " << jsonText(r.method) << ", \"status\": " << r.status
             << ", \"bodyFile\": " << jsonText(bodyFile)
             << ", \"contentLength\": " << (r.contentLength ? "true" : "false")
             << ", \"hang\": " << (r.hang ? "true" : "false") << ", \"stallAfter\": " << r.stallAfter
             << ", \"endless\": " << (r.endless ? "true" : "false") << ", \"delayMs\": " << r.delayMs
             << ", \"dripMs\": " << r.dripMs << ", \"headers\": [";
        for (size_t h = 0; h < r.headers.size(); ++h)
            json << (h ? ", " : "") << "[" << jsonText(r.headers[h].first) << ", "
                 << jsonText(r.headers[h].second) << "]";
        json << "]}";
    }
    json << "\n]}\n";
    const std::string routesFile = dir_ + "/routes.json";
    std::ofstream(routesFile, std::ios::binary) << json.str();

    std::vector<std::string> args{NIMBREL_PYTHON, std::string(NIMBREL_TEST_SUPPORT_DIR) + "/http_server.py",
                                  "--routes",     routesFile,
                                  "--log",        dir_ + "/requests.log"};
    if (!folder.empty()) {
        args.push_back("--root");
        args.push_back(folder);
    }
    if (tls_) {
        args.insert(args.end(), {"--tls-cert", tls.certFile, "--tls-key", tls.keyFile});
    }
    try {
        process_.start(std::move(args), "test HTTP server");
    } catch (...) {
        stop();
        throw;
    }
    port_ = process_.port();
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::stop() {
    process_.stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    dir_.clear();
}

std::string HttpServer::baseUrl() const {
    return tls_ ? "https://127.0.0.1:" + std::to_string(port_) : urlFor(port_);
}

std::vector<std::string> HttpServer::requestLog() const {
    std::ifstream in(dir_ + "/requests.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only whole lines: a request that is arriving right now may be half written.
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<HttpServer::Request> HttpServer::requests() const {
    std::vector<Request> list;
    for (const auto& line : requestLog()) {
        auto items = parseStrings(line);
        if (items.size() < 3) throw std::runtime_error("test HTTP server: short log line: " + line);
        Request r{items[0], items[1], items[2], {}};
        for (size_t i = 3; i + 1 < items.size(); i += 2) r.headers.emplace_back(items[i], items[i + 1]);
        list.push_back(std::move(r));
    }
    return list;
}

SilentServer::SilentServer() {
    listen_ = ListenLoopback(64);
    port_ = PortOf(listen_);
    if (pipe2(wake_, O_CLOEXEC) != 0) {
        const int e = errno;
        close(listen_);
        fail("pipe", e);
    }
    thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
    const char stop = 1;
    while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
    close(listen_);
}

std::string SilentServer::baseUrl() const { return urlFor(port_); }

void SilentServer::serve() {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++accepted_;
                fds.push_back({client, POLLIN, 0});
            }
        }
        // Read and drop what clients send; let go of those that hung up.
        for (size_t i = 2; i < fds.size();) {
            if (fds[i].revents) {
                char buf[4096];
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n <= 0 && !(n < 0 && errno == EINTR)) {
                    close(fds[i].fd);
                    fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            }
            ++i;
        }
    }
    for (size_t i = 2; i < fds.size(); ++i) close(fds[i].fd);
}

std::string refusedUrl() { return urlFor(RefusedPort()); }

std::vector<HttpServer::Route> vendorRoutes(const std::string& checkIpPage) {
    HttpServer::Route ping;
    ping.path = "/changelogs/ping.txt";
    ping.body = "OK";
    HttpServer::Route checkIp;
    checkIp.path = "/";
    checkIp.body = checkIpPage;
    return {ping, checkIp};
}

}  // namespace nimbrel::test
