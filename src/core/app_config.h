#pragma once
// The addresses the program talks to.
#include <string>

namespace platform {
class SystemInfo;
}

namespace nimbrel {

// Build defaults, the first two overridable from the environment.
struct AppConfig {
    std::string vendorUrl;       // the vendor's web address (footer, Support, ping file)
    std::string checkIpUrl;      // the public check-IP page
    std::string updateUrl;       // the update server
    std::string supportAddress;  // the vendor's support e-mail address
    // PEM file of the certificates trusted for HTTPS instead of the system's (NIMBREL_CA_FILE); empty:
    // the system's. Verification itself is never turned off.
    std::string caFile{};
    // Build defaults with NIMBREL_VENDOR_URL, NIMBREL_CHECKIP_URL and NIMBREL_CA_FILE applied.
    static AppConfig fromEnvironment(platform::SystemInfo& system);
};

}  // namespace nimbrel
