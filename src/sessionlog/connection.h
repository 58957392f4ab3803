#pragma once
// The Connection Details section: the connectivity test and the external address.
#include <string>
#include <string_view>

namespace nimbrel {
class App;
class Step;

// The external address in a check-IP page: the text after "Address: " up to the first "," (when one
// follows) or "<"; "Error" when there is no such end or no "Address: ".
std::string ParseCheckIp(std::string_view page);
// The connectivity figure: the leading number of the ping file's Content-Length (0 when none).
long long Connectivity(App& app);
// Fetches the check-IP page; throws when no response arrives.
std::string ExternalIpAddress(App& app);

// Starts the connectivity test and the check-IP request at the start of a run, so that the network is
// waited for while the local facts are gathered; Connectivity and ExternalIpAddress then take their
// answers. Changes nothing in what the run writes.
void StartConnectionRequests(App& app);

void WriteConnectionDetails(App& app, Step& step);

}  // namespace nimbrel
