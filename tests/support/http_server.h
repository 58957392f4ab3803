#pragma once
// Real HTTP servers on 127.0.0.1 for tests, each on a free port of its own.
//
// HttpServer runs tests/support/http_server.py with scripted routes (and, if given, a folder whose files
// it serves with a Content-Length); unknown paths get 404. It records every request, so a test can check
// what the program sent:
//
//     using nimbrel::test::HttpServer;
//     HttpServer server({
//         {.path = "/changelogs/ping.txt", .body = "ping"},
//         {.path = "/", .body = "<html><body>Current IP Address: 203.0.113.7</body></html>"},
//     });
//     setenv("NIMBREL_VENDOR_URL", server.baseUrl().c_str(), 1);
//     setenv("NIMBREL_CHECKIP_URL", (server.baseUrl() + "/").c_str(), 1);
//     ... run the program or the code under test ...
//     auto requests = server.requests();  // oldest first, complete once each response has arrived
//     EXPECT_EQ(requests.at(0).header("Ranges"), "bytes:0-");
//
// A route with .contentLength = false answers chunked (no Content-Length header); .hang = true accepts the
// request and never answers; .endless = true streams a chunked body that never ends; .delayMs holds the
// answer back that long (as a distant server would). A route whose .headers name Content-Length or
// Transfer-Encoding is sent framed as given and the connection is closed after it (for truncated or malformed
// answers).
//
// A route with .stallAfter = N sends its headers and the first N bytes of its body, then neither sends
// more nor closes. A route with .dripMs = N sends its body one byte every N ms (a link that crawls but never
// stalls). Given a Tls (a certificate and its key, see tls_certificate.h) the server speaks HTTPS
// only and baseUrl() begins with https://.
//
// SilentServer accepts connections and never answers anything; refusedUrl() names a port where nothing
// listens. The servers stop when the object is destroyed.
#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/server_process.h"

namespace nimbrel::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ServerTls {
    std::string certFile{};  // PEM; empty: plain HTTP
    std::string keyFile{};
};

class HttpServer {
public:
    struct Route {
        // Members have initialisers so designated initialisers may leave any of them out.
        std::string path{};  // request target: matched with its query, or without it
        int status = 200;
        std::string body{};         // any bytes
        bool contentLength = true;  // false: chunked, without a Content-Length header
        HeaderList headers{};       // sent after Server and Date, as given
        bool hang = false;          // accept the request, never answer
        std::string method{};       // empty: any method
        long stallAfter = -1;       // >= 0: send that many body bytes, then stall
        bool endless = false;       // answer chunked and send body chunks until the client goes
        int delayMs = 0;            // wait this long before answering
        int dripMs = 0;             // > 0: send the body one byte at a time, this long apart
    };

    using Tls = ServerTls;

    struct Request {
        std::string method;
        std::string target;  // path with query, as sent
        std::string body;
        HeaderList headers;  // in the order received
        // The value of the first header of that name (ignoring case); empty when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    // The list form keeps a braced list of designated initialisers unambiguous.
    explicit HttpServer(std::initializer_list<Route> routes) : HttpServer(std::vector<Route>(routes)) {}
    // folder: optional; its files are served under their relative paths.
    explicit HttpServer(std::vector<Route> routes, const std::string& folder = {}, const Tls& tls = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::string baseUrl() const;  // "http://127.0.0.1:PORT", no trailing slash
    int port() const { return port_; }
    std::vector<Request> requests() const;
    // The raw log: one JSON array per request, [method, target, body, name1, value1, ...].
    std::vector<std::string> requestLog() const;

private:
    void stop();
    std::string dir_;
    ServerProcess process_;
    int port_ = 0;
    bool tls_ = false;
};

// Listens on 127.0.0.1 and accepts every connection, reads what arrives and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string baseUrl() const;
    int port() const { return port_; }
    int connections() const { return accepted_; }  // accepted so far

private:
    void serve();
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// "http://127.0.0.1:PORT" of a port that was just bound and released, so connecting is refused.
std::string refusedUrl();

// The routes a report run asks the vendor's server and the check-IP page for: the ping file with a
// Content-Length, and "/" answering checkIpPage.
std::vector<HttpServer::Route> vendorRoutes(const std::string& checkIpPage);

}  // namespace nimbrel::test
