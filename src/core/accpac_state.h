#pragma once
// The ACCPAC sign-on and what the latest collections held, kept between runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/module_catalogue.h"

namespace platform {
class AccpacSessionManager;
class AccpacSession;
class AccpacCompanyLink;
}  // namespace platform

namespace nimbrel {

// The objects are the platform's (platform/accpac.h): whoever creates, replaces or calls one includes it.
struct AccpacState {
    std::unique_ptr<platform::AccpacSessionManager> manager;
    std::unique_ptr<platform::AccpacSession> session;
    std::unique_ptr<platform::AccpacCompanyLink> companyLink;
    int32_t signOnResult = 0;
    std::string productSeriesName, databaseSeriesName;  // read at the start of each log body
    std::vector<std::string> moduleKeys;                // of the latest module collection
    std::vector<std::string> licences;                  // module codes of the latest licence collection
    ModuleCatalogue catalogue;  // loaded from modules.dat, kept for the life of the program
};

}  // namespace nimbrel
