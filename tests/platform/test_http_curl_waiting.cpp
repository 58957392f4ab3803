// How a request waits on a server that does not answer: asleep on its sockets, woken for the pump only
// as often as the caller asked.
#include <gtest/gtest.h>

#include "platform/linux/backends.h"
#include "support/http_server.h"

using nimbrel::test::SilentServer;
using platform::CurlHttp;
using platform::HttpOptions;

TEST(CurlHttpWaiting, PumpRunsAtTheCallersIntervalNotAtEveryPoll) {
    SilentServer server;
    CurlHttp http;
    HttpOptions o;
    o.connectTimeoutMs = 1000;
    o.totalTimeoutMs = 1000;
    o.pumpIntervalMs = 250;
    int pumps = 0;
    o.pump = [&] { ++pumps; };
    EXPECT_FALSE(http.get(server.baseUrl() + "/", o).completed);
    // Once before the first wait, then once every 250 ms of the 1 s deadline: never more than five.
    EXPECT_GE(pumps, 1);
    EXPECT_LE(pumps, 5);
}

TEST(CurlHttpWaiting, WithoutAPumpTheDeadlineStillEndsTheWait) {
    SilentServer server;
    CurlHttp http;
    HttpOptions o;
    o.connectTimeoutMs = 300;
    o.totalTimeoutMs = 300;
    o.pumpIntervalMs = 0;
    const auto r = http.get(server.baseUrl() + "/", o);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}
