#include "platform/linux/curl_init.h"

#include <curl/curl.h>
#include <openssl/conf.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <mutex>

#include "platform/linux/text_util.h"

namespace platform::lx {

namespace {

bool proxyInEnvironment() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

}  // namespace

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Parsing the configuration file is most of OpenSSL's start-up, and a run that speaks plain HTTP
        // has no use for it; loadTlsConfiguration reads it before anything can speak TLS. Once OpenSSL is
        // initialised so, curl's own initialisation leaves the file alone too.
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

void loadTlsConfiguration() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The flags of OpenSSL's own start-up: the default section, a missing file is no error, and a
        // faulty one is passed over as OpenSSL would pass it over.
        CONF_modules_load_file(
            nullptr, nullptr,
            CONF_MFLAGS_DEFAULT_SECTION | CONF_MFLAGS_IGNORE_MISSING_FILE | CONF_MFLAGS_IGNORE_RETURN_CODES);
    });
}

void loadTlsConfigurationFor(std::string_view url) {
    if (!startsWithNoCase(trim(url), "http://") || proxyInEnvironment()) loadTlsConfiguration();
}

bool locationLeadsToTls(std::string_view location) {
    location = trim(location);
    // A relative or scheme-relative Location keeps the scheme of the request; anything with a scheme of
    // its own other than plain HTTP is treated as TLS.
    const size_t colon = location.find(':');
    const size_t slash = location.find('/');
    if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon)) return false;
    return !startsWithNoCase(location, "http:");
}

}  // namespace platform::lx
