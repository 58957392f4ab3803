// Streamed transfers on libcurl against the test server, over HTTP and over HTTPS with a certificate the
// test makes and trusts explicitly.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/linux/backends.h"
#include "support/http_server.h"
#include "support/tls_certificate.h"

using nimbrel::test::HttpServer;
using nimbrel::test::refusedUrl;
using nimbrel::test::TlsCertificate;
using platform::CurlHttp;
using platform::HttpResponseHead;
using platform::HttpState;
using platform::HttpStreamRequest;

namespace {

std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) % 256);
    return s;
}

struct Recorder {
    std::vector<HttpState> states;
    std::vector<std::string> events;  // "head" and "data" in the order they came
    std::string body;
    HttpResponseHead head;

    HttpStreamRequest request(const std::string& caFile = {}) {
        HttpStreamRequest r;
        r.caFile = caFile;
        r.connectTimeoutMs = 2000;
        r.stallTimeoutMs = 3000;
        r.state = [this](HttpState s) { states.push_back(s); };
        r.response = [this](const HttpResponseHead& h) {
            events.push_back("head");
            head = h;
            return true;
        };
        r.data = [this](const char* d, size_t n) {
            events.push_back("data");
            body.append(d, n);
            return true;
        };
        return r;
    }
};

}  // namespace

TEST(CurlStream, HandsTheHeadOnBeforeTheBodyAndTheBodyWhole) {
    const std::string payload = bytes(700000);
    HttpServer server(
        {{.path = "/arsrepo/nb/file.exe", .body = payload, .headers = {{"X-Kind", "installer"}}}});
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(server.baseUrl() + "/arsrepo/nb/file.exe", rec.request());
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.received, payload.size());
    EXPECT_EQ(rec.body, payload);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front(), "head");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "head"), 1);
    EXPECT_EQ(rec.head.status, 200);
    EXPECT_EQ(rec.head.reason, "OK");
    EXPECT_EQ(rec.head.header("content-length"), std::to_string(payload.size()));
    EXPECT_EQ(rec.head.header("x-kind"), "installer");
}

TEST(CurlStream, ReportsTheStepsOfATransferInOrder) {
    HttpServer server({{.path = "/x", .body = "abc"}});
    CurlHttp http;
    Recorder rec;
    ASSERT_TRUE(http.stream(server.baseUrl() + "/x", rec.request()).completed);
    const std::vector<HttpState> expected{
        HttpState::Resolving,     HttpState::Resolved,    HttpState::Connecting, HttpState::Connected,
        HttpState::Requesting,    HttpState::RequestSent, HttpState::Receiving,  HttpState::ResponseReceived,
        HttpState::Disconnecting, HttpState::Disconnected};
    EXPECT_EQ(rec.states, expected);
}

TEST(CurlStream, AnAnswerWithoutBodyStillHandsItsHeadOn) {
    HttpServer server({{.path = "/empty", .status = 204}});
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(server.baseUrl() + "/empty", rec.request());
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(rec.events, std::vector<std::string>{"head"});
    EXPECT_EQ(r.head.status, 204);
}

TEST(CurlStream, PostSendsTheHeaderLinesAndTheBody) {
    HttpServer server({{.path = "/changelogs/nb-changelog.txt", .body = "ok"}});
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.method = "POST";
    req.body = "a=1";
    req.extraHeaderLines = {"User-Agent: Mozilla/5.0", "Ranges: bytes:0-\r\n"};
    ASSERT_TRUE(http.stream(server.baseUrl() + "/changelogs/nb-changelog.txt", req).completed);
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "a=1");
    EXPECT_EQ(sent[0].header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(sent[0].header("Ranges"), "bytes:0-");
}

TEST(CurlStream, AConnectionThatClosesEarlyIsNotComplete) {
    const std::string payload = bytes(3000);
    HttpServer server(
        {{.path = "/half", .body = payload.substr(0, 1500), .headers = {{"Content-Length", "3000"}}}});
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(server.baseUrl() + "/half", rec.request());
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(r.error, "");
    EXPECT_EQ(r.received, 1500u);
    EXPECT_EQ(rec.states.back(), HttpState::Error);
}

TEST(CurlStream, ARefusedHeadEndsTheTransferBeforeAnyData) {
    HttpServer server({{.path = "/x", .body = bytes(5000), .contentLength = false}});
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.response = [&](const HttpResponseHead&) { return false; };
    const auto r = http.stream(server.baseUrl() + "/x", req);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.received, 0u);
    EXPECT_TRUE(rec.body.empty());
}

TEST(CurlStream, CancelledStopsAStalledTransferWhilePumping) {
    HttpServer server({{.path = "/slow", .body = bytes(4000), .stallAfter = 100}});
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.stallTimeoutMs = 60000;
    int pumps = 0;
    req.pump = [&] { ++pumps; };
    req.cancelled = [&] { return rec.body.size() >= 100 && pumps > 3; };
    const auto r = http.stream(server.baseUrl() + "/slow", req);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(rec.body, bytes(4000).substr(0, 100));
}

TEST(CurlStream, AnExceptionOfACallbackComesBackToTheCaller) {
    HttpServer server({{.path = "/x", .body = "abc"}});
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.data = [](const char*, size_t) -> bool { throw std::runtime_error("disk full"); };
    EXPECT_THROW(http.stream(server.baseUrl() + "/x", req), std::runtime_error);
}

TEST(CurlStream, ARefusedConnectionFailsWithTheLibrarysReason) {
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(refusedUrl() + "/x", rec.request());
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.head.status, 0);
    EXPECT_NE(r.errorCode, 0);
    EXPECT_NE(r.error, "");
}

TEST(CurlStream, HttpsWithTheTrustedCertificateArrivesWhole) {
    TlsCertificate cert;
    const std::string payload = bytes(300000);
    HttpServer server({{.path = "/x", .body = payload}}, {}, {cert.certFile(), cert.keyFile()});
    ASSERT_EQ(server.baseUrl().rfind("https://", 0), 0u);
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(server.baseUrl() + "/x", rec.request(cert.certFile()));
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(rec.body, payload);
}

TEST(CurlStream, HttpsWithACertificateNotTrustedHandsNothingOn) {
    TlsCertificate cert, other;
    HttpServer server({{.path = "/x", .body = "secret"}}, {}, {cert.certFile(), cert.keyFile()});
    CurlHttp http;
    for (const std::string& trusted : {other.certFile(), std::string()}) {
        Recorder rec;
        const auto r = http.stream(server.baseUrl() + "/x", rec.request(trusted));
        EXPECT_FALSE(r.completed) << "trusting '" << trusted << "'";
        EXPECT_TRUE(rec.events.empty());
        EXPECT_NE(r.error, "");
    }
}

TEST(CurlStream, AnHttpsTransferIsNotRedirectedToPlainHttp) {
    TlsCertificate cert;
    HttpServer plain({{.path = "/x", .body = "replaced on the way"}});
    HttpServer server({{.path = "/x", .status = 302, .headers = {{"Location", plain.baseUrl() + "/x"}}}}, {},
                      {cert.certFile(), cert.keyFile()});
    CurlHttp http;
    Recorder rec;
    const auto r = http.stream(server.baseUrl() + "/x", rec.request(cert.certFile()));
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(rec.body.empty());
    EXPECT_TRUE(plain.requests().empty());
}

// A server that sends one byte every 50 ms never stalls: only a total deadline or a minimum rate ends it.
TEST(CurlStream, ADrippingAnswerEndsAtTheTotalDeadline) {
    HttpServer server({{.path = "/feed", .body = bytes(200), .dripMs = 50}});
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.totalTimeoutMs = 300;
    const auto r = http.stream(server.baseUrl() + "/feed", req);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(r.error, "");
    EXPECT_LT(r.received, 200u);
    EXPECT_EQ(rec.states.back(), HttpState::Error);
}

TEST(CurlStream, ADrippingAnswerUnderTheMinimumRateFails) {
    HttpServer server({{.path = "/setup.exe", .body = bytes(200), .dripMs = 50}});  // 20 bytes a second
    CurlHttp http;
    Recorder rec;
    auto req = rec.request();
    req.minBytesPerSecond = 200;
    req.stallTimeoutMs = 1000;
    const auto r = http.stream(server.baseUrl() + "/setup.exe", req);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(r.error, "");
    EXPECT_LT(r.received, 200u);
}
