#pragma once
// libcurl's one global initialisation, and OpenSSL's configuration file read only when TLS may be used.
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

// Whether a redirect to this Location value leads to TLS.
bool locationLeadsToTls(std::string_view location);

}  // namespace platform::lx
