#include "core/app.h"

#include <cstdlib>

#include "config.h"
#include "core/app_config.h"
#include "platform/platform.h"

namespace nimbrel {

AppConfig AppConfig::fromEnvironment(platform::SystemInfo& system) {
    AppConfig c{config::kVendorUrl, config::kCheckIpUrl, config::kUpdateUrl, config::kSupportAddress};
    if (auto v = system.env("NIMBREL_VENDOR_URL"); v && !v->empty()) c.vendorUrl = *v;
    if (auto v = system.env("NIMBREL_CHECKIP_URL"); v && !v->empty()) c.checkIpUrl = *v;
    if (auto v = system.env("NIMBREL_CA_FILE"); v && !v->empty()) c.caFile = *v;
    return c;
}

App::App(platform::Platform& p, Ui& u, ErrorSink& e, AppConfig c)
    : platform(p),
      ui(u),
      errors(e),
      ownConfig(std::make_unique<AppConfig>(std::move(c))),
      config(*ownConfig) {
    endProgram = [] { std::exit(1); };
}

App::~App() = default;

std::string App::join(const std::string& folder, const std::string& name) const {
    return folder + sep() + name;
}

char App::sep() const { return platform.fs.separator(); }

}  // namespace nimbrel
