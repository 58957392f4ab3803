// The run's two network requests, started when the run starts.
#include <gtest/gtest.h>

#include <map>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/tls_certificate.h"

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

// NIMBREL_CA_FILE is the one rule for every HTTPS request: the run's ping and check-IP page trust the
// certificate it names, as the update window does; without it the self-signed server is not trusted.
TEST(ConnectionRequests, TheCertificatesToTrustHoldForThePingAndTheCheckIpPage) {
    TlsCertificate cert;
    HttpServer server(vendorRoutes("<body>Current IP Address: 198.51.100.9</body>"), {},
                      {cert.certFile(), cert.keyFile()});
    ASSERT_EQ(server.baseUrl().rfind("https://", 0), 0u);
    TempDir dir;
    const std::string exe = installProgram("nimbrel-report", dir.path());
    const std::map<std::string, std::string> env = {{"NIMBREL_VENDOR_URL", server.baseUrl()},
                                                    {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}};
    auto trusted = env;
    trusted["NIMBREL_CA_FILE"] = cert.certFile();
    const auto r = runProcess(exe, {}, trusted);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("External IP Address\t\t: 198.51.100.9\r\n"), std::string::npos) << r.out;
    std::map<std::string, int> asked;
    for (const auto& request : server.requests()) ++asked[request.target];
    EXPECT_EQ(asked, (std::map<std::string, int>{{"/", 1}, {"/changelogs/ping.txt", 1}}));

    const auto untrusted = runProcess(exe, {}, env);
    ASSERT_EQ(untrusted.exitCode, 0) << untrusted.err;
    EXPECT_NE(untrusted.out.find("External IP Address\t\t: No network connection\r\n"), std::string::npos)
        << untrusted.out;
    EXPECT_EQ(untrusted.out.find("198.51.100.9"), std::string::npos);
}
