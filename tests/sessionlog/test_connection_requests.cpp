// The run's two network requests, started when the run starts.
#include <gtest/gtest.h>

#include <map>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

TEST(ConnectionRequests, SlowServerAnswersBothAndEachIsAskedOnce) {
    HttpServer server(
        {{.path = "/changelogs/ping.txt", .body = "ping", .delayMs = 100},
         {.path = "/", .body = "<body>Current IP Address: 198.51.100.4</body>", .delayMs = 100}});
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const auto r = runProcess(
        exe, {}, {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("== Connection Details ==\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("External IP Address\t\t: 198.51.100.4\r\nDomain Name"), std::string::npos) << r.out;
    std::map<std::string, int> asked;
    for (const auto& request : server.requests()) ++asked[request.target];
    EXPECT_EQ(asked, (std::map<std::string, int>{{"/", 1}, {"/changelogs/ping.txt", 1}}));
}

TEST(ConnectionRequests, NoConnectionLeavesTheCheckIpAnswerUnused) {
    // The ping finds nothing (no Content-Length), so the check-IP answer is not used.
    HttpServer server({{.path = "/changelogs/ping.txt", .body = "ping", .contentLength = false},
                       {.path = "/", .body = "<body>Current IP Address: 198.51.100.4</body>"}});
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const auto r = runProcess(
        exe, {}, {{"NIMBREL_VENDOR_URL", server.baseUrl()}, {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("IP Address\t\t\t: No network connection\r\nExternal IP Address\t\t: No network "
                         "connection\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("198.51.100.4"), std::string::npos);
}
