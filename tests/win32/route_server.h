#pragma once
// A small HTTP server on 127.0.0.1 for the window tests: each request is answered by the first route
// whose path prefix it starts with (a 404 when none does), then the connection is closed.
#include <memory>
#include <string>
#include <vector>

namespace nimbrel::win32test {

struct Route {
    std::string prefix;
    int status = 200;
    std::string body;
};

class RouteServer {
public:
    explicit RouteServer(std::vector<Route> routes);
    ~RouteServer();
    std::string url() const;
    // The request lines received ("GET /path HTTP/1.1"), in order.
    std::vector<std::string> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace nimbrel::win32test
