#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/linux/backends.h"
#include "support/http_server.h"

using nimbrel::test::HttpServer;
using nimbrel::test::SilentServer;
using platform::CurlHttp;
using platform::HttpOptions;
using platform::HttpResponse;

namespace {

// Short deadlines keep the failing cases quick; 127.0.0.1 answers well within them.
HttpOptions quick() {
    HttpOptions o;
    o.connectTimeoutMs = 500;
    o.totalTimeoutMs = 800;
    return o;
}

bool hasHeader(const HttpResponse& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
    return false;
}

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

}  // namespace

TEST(CurlHttpLinux, GetGivesStatusBodyBytesAndHeadersLookedUpWithoutCase) {
    HttpServer server(
        {{.path = "/changelogs/ping.txt", .body = allBytes(), .headers = {{"X-Release", "  2026.1 "}}}});
    CurlHttp http;
    const auto r = http.get(server.baseUrl() + "/changelogs/ping.txt", HttpOptions{});
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, allBytes());
    EXPECT_EQ(r.header("content-length"), "256");
    EXPECT_EQ(r.header("CONTENT-LENGTH"), "256");
    EXPECT_EQ(r.header("x-release"), "2026.1");
    EXPECT_EQ(r.header("X-Absent"), "");
}

TEST(CurlHttpLinux, ExtraHeaderLinesReachTheServerAsSeparateHeaders) {
    HttpServer server({{.path = "/changelogs/ping.txt", .body = "1"}});
    CurlHttp http;
    HttpOptions o;
    // The first line ends in CR LF as callers write it; the line after it must still be a header.
    o.extraHeaderLines = {"Ranges: bytes:0-\r\n", "X-After: yes"};
    ASSERT_TRUE(http.get(server.baseUrl() + "/changelogs/ping.txt", o).completed);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/changelogs/ping.txt");
    EXPECT_EQ(requests[0].header("Ranges"), "bytes:0-");
    EXPECT_EQ(requests[0].header("X-After"), "yes");
    EXPECT_EQ(requests[0].body, "");
}

TEST(CurlHttpLinux, AnswerWithoutContentLengthHasNoSuchHeader) {
    HttpServer server({{.path = "/changelogs/ping.txt", .body = "ping", .contentLength = false}});
    CurlHttp http;
    const auto r = http.get(server.baseUrl() + "/changelogs/ping.txt", HttpOptions{});
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.body, "ping");
    EXPECT_EQ(r.header("Content-Length"), "");
    EXPECT_FALSE(hasHeader(r, "Content-Length"));
}

TEST(CurlHttpLinux, PostSendsBodyAndHeaderLines) {
    HttpServer server({{.path = "/changelogs/nb-changelog.txt", .body = "log", .method = "POST"}});
    CurlHttp http;
    HttpOptions o;
    o.extraHeaderLines = {"User-Agent: Mozilla/5.0", "Content-Type: application/x-www-form-urlencoded"};
    const std::string url = server.baseUrl() + "/changelogs/nb-changelog.txt";
    for (const std::string body : {"", "a=1&b=%20two"}) {
        const auto r = http.post(url, body, o);
        ASSERT_TRUE(r.completed) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "log");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].header("User-Agent"), "Mozilla/5.0");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/x-www-form-urlencoded");
    }
    EXPECT_EQ(requests[0].header("Content-Length"), "0");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].body, "a=1&b=%20two");
}

TEST(CurlHttpLinux, ErrorStatusIsStillAnAnswer) {
    HttpServer server({{.path = "/broken", .status = 500, .body = "oops"}});
    CurlHttp http;
    const struct {
        std::string path;
        long status;
    } cases[] = {{"/changelogs/missing.txt", 404}, {"/broken", 500}};
    for (const auto& c : cases) {
        const auto r = http.get(server.baseUrl() + c.path, HttpOptions{});
        EXPECT_TRUE(r.completed) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.error, "") << c.path;
    }
}

TEST(CurlHttpLinux, RedirectGivesOnlyTheFinalAnswer) {
    HttpServer server(
        {{.path = "/old", .status = 302, .body = "moved", .headers = {{"Location", "/new"}, {"X-Old", "1"}}},
         {.path = "/new", .body = "new"}});
    CurlHttp http;
    const auto r = http.get(server.baseUrl() + "/old", HttpOptions{});
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "new");
    EXPECT_EQ(r.header("X-Old"), "");
    EXPECT_EQ(r.header("Content-Length"), "3");
}

// Every way of getting no (whole) answer ends the call with completed == false, a reason and nothing else.
TEST(CurlHttpLinux, NoAnswerEndsWithoutResponse) {
    HttpServer server(
        {{.path = "/hang", .hang = true},
         {.path = "/cut", .body = "short", .headers = {{"Content-Length", "100"}}},
         {.path = "/to-file", .status = 302, .headers = {{"Location", "file:///etc/hostname"}}}});
    SilentServer silent;
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"silent server", silent.baseUrl() + "/changelogs/ping.txt"},
        {"request accepted, never answered", server.baseUrl() + "/hang"},
        {"connection refused", nimbrel::test::refusedUrl() + "/changelogs/ping.txt"},
        {"answer cut off", server.baseUrl() + "/cut"},
        {"scheme other than http", "file:///etc/hostname"},
        {"redirect to a file", server.baseUrl() + "/to-file"},
        {"malformed address", "http://"},
    };
    CurlHttp http;
    for (const auto& c : cases) {
        const auto r = http.get(c.url, quick());
        EXPECT_FALSE(r.completed) << c.name;
        EXPECT_NE(r.error, "") << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(r.headers.empty()) << c.name;
        EXPECT_EQ(r.body, "") << c.name;
    }
    EXPECT_GE(silent.connections(), 1);  // it was the total deadline, not a failed connect
}

TEST(CurlHttpLinux, ConnectDeadlineEndsAConnectThatNeverCompletes) {
    // A listener whose accept queue is full drops new connection attempts, as an unreachable host would.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int filler = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    CurlHttp http;
    HttpOptions o = quick();
    o.connectTimeoutMs = 300;
    o.totalTimeoutMs = 60000;  // only the connect deadline can end it
    const auto r = http.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", o);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error, "");
    close(filler);
    close(listener);
}

TEST(CurlHttpLinux, PumpRunsWhileWaiting) {
    HttpServer server({{.path = "/hang", .hang = true}});
    CurlHttp http;
    int pumps = 0;
    HttpOptions o = quick();
    o.pump = [&] { ++pumps; };
    EXPECT_FALSE(http.get(server.baseUrl() + "/hang", o).completed);
    EXPECT_GT(pumps, 0);
}

TEST(CurlHttpLinux, RequestFromInsideThePumpCompletesAndSoDoesTheOuterOne) {
    HttpServer server(
        {{.path = "/outer", .body = std::string(200000, 'o')}, {.path = "/inner", .body = "inner"}});
    CurlHttp http;
    HttpResponse inner;
    HttpOptions o;
    o.pump = [&] {
        if (!inner.completed) inner = http.get(server.baseUrl() + "/inner", HttpOptions{});
    };
    const auto outer = http.get(server.baseUrl() + "/outer", o);
    ASSERT_TRUE(outer.completed) << outer.error;
    EXPECT_EQ(outer.body, std::string(200000, 'o'));
    ASSERT_TRUE(inner.completed) << inner.error;
    EXPECT_EQ(inner.body, "inner");
}

TEST(CurlHttpLinux, ProgressCountsTheBodyAsItArrives) {
    const std::string big(3 * 1024 * 1024 + 7, 'x');
    // The sized download comes from a served folder, as an installer would.
    std::string folder = (std::filesystem::temp_directory_path() / "nimbrel-http-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::filesystem::create_directories(folder + "/arsrepo/nb");
    std::ofstream(folder + "/arsrepo/nb/nb-setup.exe", std::ios::binary) << big;
    HttpServer server({{.path = "/chunked.exe", .body = big, .contentLength = false}}, folder);
    CurlHttp http;
    const struct {
        std::string path;
        uint64_t total;
    } cases[] = {{"/arsrepo/nb/nb-setup.exe", big.size()}, {"/chunked.exe", 0}};
    for (const auto& c : cases) {
        std::vector<std::pair<uint64_t, uint64_t>> calls;
        HttpOptions o;
        o.maxBodyBytes = size_t{64} << 20;  // a download is no page: it sets a limit of its own
        o.progress = [&](uint64_t received, uint64_t total) { calls.emplace_back(received, total); };
        const auto r = http.get(server.baseUrl() + c.path, o);
        ASSERT_TRUE(r.completed) << r.error;
        EXPECT_EQ(r.body, big) << c.path;
        ASSERT_GT(calls.size(), 1u) << c.path;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].second, c.total) << c.path;
            if (i > 0) {
                EXPECT_GT(calls[i].first, calls[i - 1].first) << c.path;
            }
        }
        EXPECT_EQ(calls.back().first, big.size()) << c.path;
    }
    std::filesystem::remove_all(folder);
}

TEST(CurlHttpLinux, ExceptionOfTheProgressCallbackReachesTheCallerAndLeavesTheClientUsable) {
    HttpServer server({{.path = "/file", .body = std::string(100000, 'f')}});
    CurlHttp http;
    HttpOptions o;
    o.progress = [](uint64_t, uint64_t) { throw std::runtime_error("stop"); };
    EXPECT_THROW(http.get(server.baseUrl() + "/file", o), std::runtime_error);
    const auto r = http.get(server.baseUrl() + "/file", HttpOptions{});
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.body.size(), 100000u);
}
