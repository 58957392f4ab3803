// OpenSSL's configuration, read only before a transfer that may speak TLS: which redirects lead to TLS,
// and that the system's policy holds for every handshake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/backends.h"
#include "platform/linux/curl_init.h"
#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/tls_certificate.h"

namespace {

struct LocationCase {
    const char* location;
    bool tls;
};

TEST(LocationLeadsToTls, OnlyRelativeAndPlainHttpLocationsStayWithoutIt) {
    const LocationCase cases[] = {
        {"https://www.example.com/next", true},
        {"HTTPS://www.example.com/", true},
        {"  https://www.example.com/", true},
        {"ftps://files.example.com/", true},
        {"http://www.example.com/next", false},
        {"HTTP://www.example.com/", false},
        {"/changelogs/next.txt", false},
        {"next.txt", false},
        {"//www.example.com/same-scheme", false},
        {"a/b:c", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::lx::locationLeadsToTls(c.location), c.tls) << c.location;
}

}  // namespace

// OpenSSL's configuration file is read later than OpenSSL's start, but still before any TLS: a system
// policy set there (here one that offers only cipher suites the test server refuses) holds for every
// HTTPS transfer. Each case runs in a fresh process, where OpenSSL has read nothing yet.
namespace {

using nimbrel::test::HttpServer;
using nimbrel::test::TempDir;
using nimbrel::test::TlsCertificate;

enum class Transfer { Stream, Get, RedirectToHttps };

// Exits 0 when the transfer's TLS handshake was made, 3 when it was refused.
[[noreturn]] void transferUnder(const std::string& config, Transfer kind) {
    TlsCertificate cert;
    HttpServer tls({{.path = "/x", .body = "over TLS"}}, {}, {cert.certFile(), cert.keyFile()});
    HttpServer plain({{.path = "/r", .status = 302, .headers = {{"Location", tls.baseUrl() + "/x"}}}});
    // For this process alone: the certificate and the servers are made under the machine's own.
    setenv("OPENSSL_CONF", config.c_str(), 1);
    platform::CurlHttp http;
    if (kind == Transfer::Stream) {
        platform::HttpStreamRequest r;
        r.caFile = cert.certFile();
        r.response = [](const platform::HttpResponseHead&) { return true; };
        r.data = [](const char*, size_t) { return true; };
        std::_Exit(http.stream(tls.baseUrl() + "/x", r).completed ? 0 : 3);
    }
    // get() trusts the system's certificates only, so the handshake that was made fails afterwards, on
    // the self-signed certificate; a refused one fails before it sees any certificate.
    const auto url = kind == Transfer::Get ? tls.baseUrl() + "/x" : plain.baseUrl() + "/r";
    const auto r = http.get(url, platform::HttpOptions{});
    std::_Exit(r.error.find("certificate") != std::string::npos ? 0 : 3);
}

class TlsConfiguration : public ::testing::TestWithParam<Transfer> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    TempDir dir;
    std::string strict = dir.file("refused-ciphers.cnf");
    std::string none = dir.file("no-such.cnf");
};

TEST_P(TlsConfiguration, TheSystemsPolicyHoldsForTheHandshake) {
    nimbrel::test::writeFile(strict,
                             "openssl_conf = openssl_init\n[openssl_init]\nssl_conf = ssl_sect\n"
                             "[ssl_sect]\nsystem_default = policy\n[policy]\nCipherString = aNULL\n"
                             "Ciphersuites = TLS_AES_128_CCM_8_SHA256\n");
    EXPECT_EXIT(transferUnder(none, GetParam()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(transferUnder(strict, GetParam()), ::testing::ExitedWithCode(3), "");
}

INSTANTIATE_TEST_SUITE_P(Transfers, TlsConfiguration,
                         ::testing::Values(Transfer::Stream, Transfer::Get, Transfer::RedirectToHttps),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Transfer::Stream:
                                     return std::string("Stream");
                                 case Transfer::Get:
                                     return std::string("Get");
                                 case Transfer::RedirectToHttps:
                                     break;
                             }
                             return std::string("RedirectFromHttpToHttps");
                         });

}  // namespace

// OpenSSL starts without its error texts; a message made from its codes gets them before anyone reads it.
namespace {

struct ErrorTextCase {
    const char* message;
    const char* shown;
};

TEST(TlsErrorTexts, EveryBareCodeIsSpelledOut) {
    const ErrorTextCase cases[] = {
        {"error:0A00010B:lib(20)::reason(267)", "error:0A00010B:SSL routines::wrong version number"},
        {"OpenSSL: error:0A000086:SSL routines::reason(134), then closed",
         "OpenSSL: error:0A000086:SSL routines::certificate verify failed, then closed"},
        {"error:80000002:lib(2)::No such file or directory",
         "error:80000002:system library::No such file or directory"},
        {"error:0A00010B:lib(20)::reason(267); error:0580006C:lib(11)::reason(108)",
         "error:0A00010B:SSL routines::wrong version number; "
         "error:0580006C:x509 certificate routines::unable to get certs public key"},
        // Already spelled out, or no OpenSSL code at all: as it was.
        {"error:0A000086:SSL routines::certificate verify failed",
         "error:0A000086:SSL routines::certificate verify failed"},
        {"Could not resolve host: error:lib(3)", "Could not resolve host: error:lib(3)"},
        {"error:0A00010G:lib(20)::reason(267)", "error:0A00010G:lib(20)::reason(267)"},
        {"error:0A00010B:lib(20)", "error:0A00010B:lib(20)"},
        {"Failed to connect to 127.0.0.1 port 9: Connection refused",
         "Failed to connect to 127.0.0.1 port 9: Connection refused"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::lx::withTlsErrorTexts(c.message), c.shown) << c.message;
}

// In a fresh process, where OpenSSL has loaded no text yet: an HTTPS request to a plain HTTP server
// fails with OpenSSL's words for it, not its numbers.
[[noreturn]] void httpsToPlainServer() {
    HttpServer plain({{.path = "/x", .body = "plain"}});
    std::string url = plain.baseUrl() + "/x";
    url.replace(0, 4, "https");
    platform::CurlHttp http;
    const auto r = http.get(url, platform::HttpOptions{});
    std::fprintf(stderr, "%s\n", r.error.c_str());
    const bool spelled = r.error.find("wrong version number") != std::string::npos &&
                         r.error.find("reason(") == std::string::npos &&
                         r.error.find("lib(") == std::string::npos;
    std::_Exit(spelled ? 0 : 3);
}

TEST(TlsErrorTexts, AFailedHandshakeSaysWhyInWords) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(httpsToPlainServer(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
