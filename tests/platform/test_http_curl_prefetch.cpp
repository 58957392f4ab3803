// Requests started ahead of need, so the network is waited for while other work goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/backends.h"
#include "support/http_server.h"

using nimbrel::test::HttpServer;
using platform::CurlHttp;
using platform::HttpOptions;

namespace {
HttpOptions ping() {
    HttpOptions o;
    o.extraHeaderLines = {"Ranges: bytes:0-"};
    o.headersOnly = true;
    return o;
}

// The requests the server has seen, once it has seen count of them (or after a few seconds).
std::vector<HttpServer::Request> seen(const HttpServer& server, size_t count) {
    for (int i = 0; i < 500 && server.requests().size() < count; ++i) usleep(10000);
    return server.requests();
}
}  // namespace

TEST(CurlHttpPrefetch, BothRequestsGoOutAtOnceAndEachAnswersOneGet) {
    // Answers held back far longer than the requests take to arrive: both are at the server before
    // either answer comes, so neither waited for the other.
    HttpServer server({{.path = "/changelogs/ping.txt", .body = "ping", .delayMs = 1500},
                       {.path = "/", .body = "Current IP Address: 203.0.113.7<", .delayMs = 1500}});
    CurlHttp http;
    http.prefetch(
        {{server.baseUrl() + "/changelogs/ping.txt", ping()}, {server.baseUrl() + "/", HttpOptions{}}});
    EXPECT_EQ(seen(server, 2).size(), 2u) << "both requests in flight before anything is asked";

    int pumps = 0;
    HttpOptions pumped = ping();
    pumped.pump = [&] { ++pumps; };
    const auto first = http.get(server.baseUrl() + "/changelogs/ping.txt", pumped);
    ASSERT_TRUE(first.completed) << first.error;
    EXPECT_EQ(first.header("Content-Length"), "4");
    EXPECT_EQ(first.body, "");
    EXPECT_GT(pumps, 0);  // the caller's window stayed alive while it waited
    const auto second = http.get(server.baseUrl() + "/", HttpOptions{});
    ASSERT_TRUE(second.completed) << second.error;
    EXPECT_EQ(second.body, "Current IP Address: 203.0.113.7<");
    EXPECT_EQ(server.requests().size(), 2u);  // nothing asked twice
    EXPECT_EQ(server.requests().at(0).header("Ranges") + server.requests().at(1).header("Ranges"),
              "bytes:0-");

    // Each answer serves one get: the next asks again.
    ASSERT_TRUE(http.get(server.baseUrl() + "/", HttpOptions{}).completed);
    EXPECT_EQ(server.requests().size(), 3u);
}

// The threads of this process now.
size_t threads() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(CurlHttpPrefetch, OneWorkerDrivesAllTheRequests) {
    HttpServer server({{.path = "/a", .body = "a", .delayMs = 1000},
                       {.path = "/b", .body = "b", .delayMs = 1000},
                       {.path = "/c", .body = "c", .delayMs = 1000}});
    CurlHttp http;
    const size_t before = threads();
    http.prefetch({{server.baseUrl() + "/a", HttpOptions{}},
                   {server.baseUrl() + "/b", HttpOptions{}},
                   {server.baseUrl() + "/c", HttpOptions{}}});
    ASSERT_EQ(seen(server, 3).size(), 3u) << "all three in flight at once";
    EXPECT_EQ(threads(), before + 1);
    EXPECT_EQ(http.get(server.baseUrl() + "/c", HttpOptions{}).body, "c");
    EXPECT_EQ(http.get(server.baseUrl() + "/a", HttpOptions{}).body, "a");
    EXPECT_EQ(http.get(server.baseUrl() + "/b", HttpOptions{}).body, "b");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(CurlHttpPrefetch, OtherOptionsOrAnotherUrlAskAfresh) {
    HttpServer server({{.path = "/a", .body = "a"}, {.path = "/b", .body = "b"}});
    CurlHttp http;
    http.prefetch({{server.baseUrl() + "/a", HttpOptions{}}});
    ASSERT_EQ(seen(server, 1).size(), 1u);
    HttpOptions other;
    other.extraHeaderLines = {"X-Other: 1"};
    EXPECT_EQ(http.get(server.baseUrl() + "/a", other).body, "a");
    EXPECT_EQ(http.get(server.baseUrl() + "/b", HttpOptions{}).body, "b");
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests().at(1).header("X-Other"), "1");
}

TEST(CurlHttpPrefetch, AnswersNobodyTookAreDroppedByTheNextPrefetch) {
    HttpServer server({{.path = "/ip", .body = "first"}});
    CurlHttp http;
    http.prefetch({{server.baseUrl() + "/ip", HttpOptions{}}});
    ASSERT_EQ(seen(server, 1).size(), 1u);
    http.prefetch({});  // the next run, which does not ask for it
    EXPECT_EQ(http.get(server.baseUrl() + "/ip", HttpOptions{}).body, "first");
    EXPECT_EQ(server.requests().size(), 2u);  // asked again, not the stale answer
}

TEST(CurlHttpPrefetch, ATransferStillWaitingEndsWithItsClient) {
    HttpServer server({{.path = "/hang", .hang = true}});
    auto http = std::make_unique<CurlHttp>();
    HttpOptions patient;
    patient.totalTimeoutMs = 600000;
    http->prefetch({{server.baseUrl() + "/hang", patient}});
    ASSERT_EQ(seen(server, 1).size(), 1u);
    http.reset();  // returns once the worker has let go, long before the deadline
    SUCCEED();
}
