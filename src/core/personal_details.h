#pragma once
// The values of a run that say who and where the workstation is: what an e-mail hides when asked to.
#include <cstddef>
#include <string>
#include <vector>

namespace nimbrel {

// Each kind has a placeholder of its own ("computer-1", "ip-2").
enum class PersonalKind {
    Computer,      // the computer's name
    User,          // the login name, the user's folder name
    Domain,        // the Windows domain, the DNS domain
    Address,       // an IPv4 or IPv6 address
    Email,         // an e-mail address other than the vendor's support address
    CompanyId,     // an ACCPAC company (organisation) ID
    CompanyName,   // an ACCPAC company name
    AccpacUser,    // the ACCPAC user ID
    Server,        // the ACCPAC server, the host of a shared folder
    Owner,         // the registered owner of Windows
    Organisation,  // the registered organisation of Windows
    Name,          // the display name of an e-mail address ("Jane Doe" of "Jane Doe <jane@...>")
};
inline constexpr size_t kPersonalKinds = 12;

struct PersonalValue {
    PersonalKind kind;
    std::string value;
};

// What a run's sections showed, in the order they showed it; emptied when a run starts.
using PersonalDetails = std::vector<PersonalValue>;

}  // namespace nimbrel
