// The library-by-library loaders of OpenSSL's error texts are marked deprecated in OpenSSL 3 (they stay
// exported there), and are the only way to load the texts once their loading at start was declined.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/linux/curl_init.h"

#include <curl/curl.h>
#include <openssl/conf.h>
#include <openssl/err.h>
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
        // Its error texts are left unloaded as well (withTlsErrorTexts loads them for a message that
        // needs them).
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT |
                             OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS,
                         nullptr);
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

namespace {

void loadTlsErrorTexts() {
    static std::once_flag once;
    // OpenSSL's own loading was declined at its start and cannot be asked for again; these load the
    // same tables library by library (the names of all libraries and the common reasons come with
    // the first).
    std::call_once(once, [] {
        for (int (*load)() : {ERR_load_ERR_strings,        ERR_load_SSL_strings,    ERR_load_X509_strings,
                              ERR_load_X509V3_strings,     ERR_load_PEM_strings,    ERR_load_ASN1_strings,
                              ERR_load_BIO_strings,        ERR_load_BN_strings,     ERR_load_BUF_strings,
                              ERR_load_CONF_strings,       ERR_load_CRYPTO_strings, ERR_load_EVP_strings,
                              ERR_load_OBJ_strings,        ERR_load_RSA_strings,    ERR_load_EC_strings,
                              ERR_load_DH_strings,         ERR_load_DSA_strings,    ERR_load_RAND_strings,
                              ERR_load_PKCS7_strings,      ERR_load_PKCS12_strings, ERR_load_OCSP_strings,
                              ERR_load_CT_strings,         ERR_load_ENGINE_strings, ERR_load_UI_strings,
                              ERR_load_OSSL_STORE_strings, ERR_load_ASYNC_strings,  ERR_load_KDF_strings,
                              ERR_load_CMS_strings,        ERR_load_COMP_strings,   ERR_load_TS_strings})
            load();
    });
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string withTlsErrorTexts(std::string message) {
    // OpenSSL writes a code as "error:" 8 hex digits ":" library ":" function ":" reason, with
    // "lib(N)" and "reason(N)" where it has no text.
    for (size_t at = message.find("error:"); at != std::string::npos; at = message.find("error:", at + 1)) {
        const size_t code = at + 6, fields = code + 9;
        if (fields > message.size() || message[code + 8] != ':') continue;
        bool hex = true;
        for (size_t i = code; i < code + 8; ++i) hex = hex && isHex(message[i]);
        if (!hex) continue;
        const size_t libEnd = message.find(':', fields);
        const size_t funcEnd = libEnd == std::string::npos ? libEnd : message.find(':', libEnd + 1);
        if (funcEnd == std::string::npos) continue;
        const bool bareLibrary = message.compare(fields, 4, "lib(") == 0;
        const bool bareReason = message.compare(funcEnd + 1, 7, "reason(") == 0;
        if (!bareLibrary && !bareReason) continue;
        // What is replaced: the whole code where the reason is a number, else up to the reason (a
        // system error's reason is its text already).
        size_t end = funcEnd + 1;
        if (bareReason) {
            const size_t close = message.find(')', funcEnd);
            if (close == std::string::npos) continue;
            end = close + 1;
        }
        loadTlsErrorTexts();
        char text[256] = {};
        ERR_error_string_n(std::strtoul(message.substr(code, 8).c_str(), nullptr, 16), text, sizeof text);
        std::string full = text;
        if (!bareReason) {
            // Up to and with the third ':' after "error": the library and function only.
            size_t colon = full.find(':', 15);
            colon = colon == std::string::npos ? colon : full.find(':', colon + 1);
            if (colon == std::string::npos) continue;
            full.resize(colon + 1);
        }
        message.replace(at, end - at, full);
        at += full.size() - 1;
    }
    return message;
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
