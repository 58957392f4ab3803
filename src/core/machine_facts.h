#pragma once
// Network facts of the workstation that both the Connection Details section and the error record show.
#include <string>

namespace nimbrel {
class App;

// The first address of the last IP-enabled adapter; empty when there is none. Throws when the
// adapter query fails.
std::string LocalIpAddress(App& app);
// "Domain\User" from USERDOMAIN and USERNAME, falling back to the computer name and the login name
// where the environment does not set them.
std::string DomainUser(App& app);

}  // namespace nimbrel
