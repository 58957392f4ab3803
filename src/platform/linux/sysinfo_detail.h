#pragma once
// The pure parts of the Linux system facts, apart so that they can be tested on their own.
#include <string>
#include <string_view>

namespace platform::lx {

// The domain named by a resolver configuration: its "domain" line or the first entry of its "search"
// line, whichever comes last (the resolver lets the last one win); empty when it names none.
std::string resolverDomain(std::string_view resolvConf);

// The machine's domain as its names give it: the NIS domain unless unset (empty or "(none)"), else what
// follows the first dot of the host name; empty when neither names one (the resolver is asked next).
std::string domainFromNames(std::string_view nisDomain, std::string_view hostName);

}  // namespace platform::lx
