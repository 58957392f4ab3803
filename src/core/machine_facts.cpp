#include "core/machine_facts.h"

#include "core/app.h"
#include "platform/platform.h"

namespace nimbrel {

std::string LocalIpAddress(App& app) {
    std::string ip;
    for (const auto& adapter : app.platform.system.ipAdapters())
        ip = adapter.ipAddresses.empty() ? std::string() : adapter.ipAddresses.front();
    return ip;
}

std::string DomainUser(App& app) {
    auto& sys = app.platform.system;
    std::string domain = sys.env("USERDOMAIN").value_or("");
    if (domain.empty()) domain = sys.computerName();
    std::string user = sys.env("USERNAME").value_or("");
    if (user.empty()) user = sys.loginName();
    return domain + "\\" + user;
}

}  // namespace nimbrel
