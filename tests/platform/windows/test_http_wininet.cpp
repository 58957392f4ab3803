// HTTP through WinINet against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/windows/backends.h"
#include "win_test_support.h"

namespace {

using nimbrel::wintest::TcpServer;

TEST(WinInetHttp, GetGivesStatusHeadersAndBody) {
    TcpServer server(TcpServer::Mode::Reply,
                     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Test: yes\r\nConnection: close\r\n\r\nhello");
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.extraHeaderLines = {"Ranges: bytes:0-\r\n"};
    int pumps = 0;
    o.pump = [&] { ++pumps; };
    const auto r = http.get(server.url("/changelogs/ping.txt"), o);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-length"), "5");
    EXPECT_EQ(r.header("X-Test"), "yes");
    EXPECT_EQ(r.body, "hello");
    const std::string request = server.lastRequest();
    EXPECT_NE(request.find("GET /changelogs/ping.txt HTTP/1.1"), std::string::npos) << request;
    EXPECT_NE(request.find("Ranges: bytes:0-\r\n"), std::string::npos) << request;
}

TEST(WinInetHttp, HeadersOnlyKeepsNoBody) {
    TcpServer server(TcpServer::Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.headersOnly = true;
    const auto r = http.get(server.url(), o);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.header("Content-Length"), "5");
    EXPECT_EQ(r.body, "");
}

TEST(WinInetHttp, BodyOverTheLimitFails) {
    TcpServer server(TcpServer::Mode::Reply,
                     "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n01234567890123456789");
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.maxBodyBytes = 10;
    const auto r = http.get(server.url(), o);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
}

TEST(WinInetHttp, RefusedConnectionFails) {
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = 10000;
    const auto r = http.get("http://127.0.0.1:" + std::to_string(TcpServer::closedPort()) + "/", o);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find("timed out"), std::string::npos) << "refused, not timed out: " << r.error;
}

TEST(WinInetHttp, SilentServerIsCutAtTheDeadline) {
    TcpServer server(TcpServer::Mode::Silent);
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.totalTimeoutMs = 700;
    int pumps = 0;
    o.pump = [&] { ++pumps; };
    const auto r = http.get(server.url(), o);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_GT(pumps, 0);
}

TEST(WinInetHttp, StreamHandsOnTheBodyInPieces) {
    TcpServer server(TcpServer::Mode::Reply, "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    std::string got;
    long status = 0;
    req.response = [&](const platform::HttpResponseHead& h) {
        status = h.status;
        return true;
    };
    req.data = [&](const char* d, size_t n) {
        got.append(d, n);
        return true;
    };
    const auto r = http.stream(server.url(), req);
    EXPECT_TRUE(r.completed) << r.error;
    EXPECT_EQ(status, 404);
    EXPECT_EQ(r.head.reason, "Not Found");
    EXPECT_EQ(got, "gone");
}

}  // namespace

namespace {

TEST(WinInetHttp, PostSendsTheBodyAsAForm) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Reply,
                                       "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok");
    platform::WinInetHttp http;
    const auto r = http.post(server.url("/form"), "a=1&b=2", {});
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "ok");
    const std::string request = server.lastRequest();
    EXPECT_NE(request.find("POST /form HTTP/1.1"), std::string::npos) << request;
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos) << request;
}

}  // namespace

namespace {

TEST(WinInetHttp, StreamFromASilentServerEndsAtTheStallDeadlineWhilePumping) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Silent);
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    req.connectTimeoutMs = 300;
    req.stallTimeoutMs = 400;
    int pumps = 0;
    req.pump = [&] { ++pumps; };
    const auto r = http.stream(server.url(), req);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_GT(pumps, 5);
}

// A byte every 50 ms never stalls: only a total deadline or a minimum rate ends it.
TEST(WinInetHttp, StreamOfADrippingAnswerEndsAtTheTotalDeadline) {
    nimbrel::wintest::TcpServer server(
        nimbrel::wintest::TcpServer::Mode::Drip,
        "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(200, 'x'));
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    req.totalTimeoutMs = 500;
    const auto r = http.stream(server.url(), req);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_LT(r.received, 200u);
}

TEST(WinInetHttp, StreamOfADrippingAnswerUnderTheMinimumRateFails) {
    nimbrel::wintest::TcpServer server(
        nimbrel::wintest::TcpServer::Mode::Drip,
        "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(200, 'x'));
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    req.minBytesPerSecond = 200;
    req.stallTimeoutMs = 1500;
    const auto r = http.stream(server.url(), req);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    // Too slow, as a rule; WinINet may also hold the bytes back long enough to count as a stall.
    EXPECT_TRUE(r.error.find("too slow") != std::string::npos ||
                r.error.find("nothing arrived") != std::string::npos)
        << r.error;
    EXPECT_LT(r.received, 200u);
}

TEST(WinInetHttp, StreamStopsWhenTheDataCallbackSaysSo) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Reply,
                                       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndata");
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    req.data = [](const char*, size_t) { return false; };
    const auto r = http.stream(server.url(), req);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.head.status, 200);
}

TEST(WinInetHttp, StreamPassesOnACallbacksException) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Reply,
                                       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndata");
    platform::WinInetHttp http;
    platform::HttpStreamRequest req;
    req.response = [](const platform::HttpResponseHead&) -> bool {
        throw std::runtime_error("from the callback");
    };
    EXPECT_THROW(http.stream(server.url(), req), std::runtime_error);
}

}  // namespace

namespace {

TEST(WinInetHttp, PrefetchedAnswerIsTakenOnceThenAskedAgain) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Reply,
                                       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.extraHeaderLines = {"X-Prefetch: 1"};
    http.prefetch({{server.url("/a"), o}});
    const auto first = http.get(server.url("/a"), o);
    ASSERT_TRUE(first.completed) << first.error;
    EXPECT_EQ(first.body, "first");
    EXPECT_EQ(server.requests(), 1);
    // Different options are a different request; and the prefetched answer is gone once taken.
    platform::HttpOptions other = o;
    other.headersOnly = true;
    const auto second = http.get(server.url("/a"), other);
    ASSERT_TRUE(second.completed) << second.error;
    EXPECT_EQ(second.body, "");
    const auto third = http.get(server.url("/a"), o);
    ASSERT_TRUE(third.completed) << third.error;
    EXPECT_EQ(third.body, "first");
    EXPECT_EQ(server.requests(), 3);
}

TEST(WinInetHttp, PrefetchOfASilentServerEndsAtItsDeadlineWhileTheCallerPumps) {
    nimbrel::wintest::TcpServer server(nimbrel::wintest::TcpServer::Mode::Silent);
    platform::WinInetHttp http;
    platform::HttpOptions o;
    o.totalTimeoutMs = 500;
    http.prefetch({{server.url(), o}});
    int pumps = 0;
    o.pump = [&] { ++pumps; };
    const auto r = http.get(server.url(), o);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_GT(pumps, 0);
}

}  // namespace
