#include "core/app.h"

#include <cstdlib>

#include "config.h"
#include "version.h"

namespace nimbrel {

AppConfig AppConfig::fromEnvironment(platform::SystemInfo& system) {
    AppConfig c{config::kVendorUrl, config::kCheckIpUrl, config::kUpdateUrl, config::kSupportAddress};
    if (auto v = system.env("NIMBREL_VENDOR_URL"); v && !v->empty()) c.vendorUrl = *v;
    if (auto v = system.env("NIMBREL_CHECKIP_URL"); v && !v->empty()) c.checkIpUrl = *v;
    if (auto v = system.env("NIMBREL_CA_FILE"); v && !v->empty()) c.caFile = *v;
    return c;
}

App::App(platform::Platform& p, Ui& u, ErrorSink& e, AppConfig c)
    : platform(p), ui(u), errors(e), config(std::move(c)) {
    endProgram = [] { std::exit(1); };
}

App::~App() = default;

std::string App::productName() { return version::kProductName; }
std::string App::fileDescription() { return version::kFileDescription; }
std::string App::copyright() { return version::kCopyright; }
std::string App::fullVersion() {
    return std::to_string(version::kMajor) + "." + std::to_string(version::kMinor) + ".0." +
           std::to_string(version::kRevision);
}

std::string App::join(const std::string& folder, const std::string& name) const {
    return folder + sep() + name;
}

}  // namespace nimbrel
