#pragma once
// libcurl's one global initialisation, and OpenSSL's configuration file read only when TLS may be used.
#include <string>
#include <string_view>

namespace platform::lx {

// curl_global_init, once per process, with OpenSSL set up to leave its configuration file unread and
// to skip its clean-up at exit (the process ends anyway). Called by every client of libcurl.
void initCurl();

// Reads OpenSSL's configuration file (OPENSSL_CONF, else the system's), once per process, as OpenSSL's
// own start-up would have; call it before a transfer that may speak TLS.
void loadTlsConfiguration();

// The same for a transfer to url: an https:// (or any other scheme but http://) address, or any
// address while a proxy is set in the environment (the proxy may be an HTTPS one).
void loadTlsConfigurationFor(std::string_view url);

// A libcurl error message with OpenSSL's texts in place of its bare codes: OpenSSL starts without its
// error texts (loading them is a large part of its start), so a message curl made from an OpenSSL error
// names only numbers ("error:0A00010B:lib(20)::reason(267)"). The texts are loaded on the first such
// message and every code in it is spelled out; a message without codes is returned as it is.
std::string withTlsErrorTexts(std::string message);

// Whether a redirect to this Location value leads to TLS.
bool locationLeadsToTls(std::string_view location);

}  // namespace platform::lx
