// What a request keeps of a body, against a server that never stops sending.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/backends.h"
#include "support/http_server.h"

using nimbrel::test::HttpServer;
using platform::CurlHttp;
using platform::HttpOptions;

namespace {

// Deadlines long enough that only the limit can end an endless answer within them.
HttpOptions patient() {
    HttpOptions o;
    o.connectTimeoutMs = 5000;
    o.totalTimeoutMs = 30000;
    return o;
}

}  // namespace

TEST(CurlHttpLimits, EndlessBodyStopsAtThePageLimitAndFails) {
    HttpServer server({{.path = "/", .endless = true}});
    CurlHttp http;
    uint64_t seen = 0;
    auto options = patient();
    options.progress = [&](uint64_t received, uint64_t) { seen = received; };
    const auto r = http.get(server.baseUrl() + "/", options);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, "The answer was longer than 1048576 bytes and was not read to its end.");
    EXPECT_EQ(r.body, "");
    EXPECT_LE(seen, platform::kPageBodyLimit);
}

TEST(CurlHttpLimits, HeadersOnlyRequestEndsAtTheHeadersOfAnEndlessAnswer) {
    HttpServer server({{.path = "/changelogs/ping.txt", .headers = {{"X-Size", "77"}}, .endless = true}});
    CurlHttp http;
    auto options = patient();
    options.headersOnly = true;
    const auto r = http.get(server.baseUrl() + "/changelogs/ping.txt", options);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(r.body, "");
}

TEST(CurlHttpLimits, HeadersOnlyRequestFollowsARedirectToTheFinalHeaders) {
    HttpServer server({{.path = "/old", .status = 302, .body = "moved", .headers = {{"Location", "/new"}}},
                       {.path = "/new", .body = "0123456789"}});
    CurlHttp http;
    auto options = patient();
    options.headersOnly = true;
    const auto r = http.get(server.baseUrl() + "/old", options);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Length"), "10");
    EXPECT_EQ(r.body, "");
}

struct LimitCase {
    const char* name;
    size_t bodySize;
    size_t limit;
    bool completed;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CurlHttpLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CurlHttpLimit, KeepsABodyUpToTheLimitAndRefusesALongerOne) {
    const auto& c = GetParam();
    const std::string body(c.bodySize, 'b');
    HttpServer server(
        {{.path = "/sized", .body = body}, {.path = "/chunked", .body = body, .contentLength = false}});
    CurlHttp http;
    auto options = patient();
    options.maxBodyBytes = c.limit;
    for (const char* path : {"/sized", "/chunked"}) {
        const auto r = http.get(server.baseUrl() + path, options);
        EXPECT_EQ(r.completed, c.completed) << path << ": " << r.error;
        EXPECT_EQ(r.body, c.completed ? body : "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurlHttpLimit,
                         ::testing::Values(LimitCase{"SmallPage", 100, platform::kPageBodyLimit, true},
                                           LimitCase{"ExactlyTheLimit", 4096, 4096, true},
                                           LimitCase{"OneByteOver", 4097, 4096, false},
                                           LimitCase{"EmptyBodyWithNoRoom", 0, 0, true},
                                           LimitCase{"PageOverTheDefault", platform::kPageBodyLimit + 1,
                                                     platform::kPageBodyLimit, false}),
                         [](const auto& info) { return std::string(info.param.name); });
