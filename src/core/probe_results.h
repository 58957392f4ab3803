#pragma once
// What the probes of a run found; the error record shows the Office versions too.
#include <string>

namespace nimbrel {

struct OfficeVersions {
    std::string excel, outlook, access, word;
};

struct DatabaseVersions {
    std::string msSql, pervasive;
};

struct ProbeResults {
    OfficeVersions office;
    DatabaseVersions databases;
};

}  // namespace nimbrel
