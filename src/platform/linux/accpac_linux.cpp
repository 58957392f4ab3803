#include "platform/linux/backends.h"

namespace platform {

namespace {

class AbsentCompanyLink : public AccpacCompanyLink {
public:
    std::vector<AccpacApplication> activeApplications() override { return {}; }
};

// A session that never opens: every fact of it is empty.
class AbsentSession : public AccpacSession {
public:
    std::unique_ptr<AccpacCompanyLink> openCompanyLink(int32_t, int32_t) override {
        return std::make_unique<AbsentCompanyLink>();
    }
    std::vector<AccpacOrganisation> organisations() override { return {}; }
    bool isOpen() override { return false; }
    std::string user() override { return {}; }
    std::string companyId() override { return {}; }
    std::string companyName() override { return {}; }
    std::string version() override { return {}; }
    std::string programsPath() override { return {}; }
    std::string sharedDataPath() override { return {}; }
    std::string serverName() override { return {}; }
    LocalTime sessionDate() override { return {}; }
    bool remoteConnection() override { return false; }
    int32_t productSeries() override { return 0; }
    int32_t databaseSeries() override { return 0; }
};

// Takes the sign-on settings and refuses every sign-on (0: not signed on).
class AbsentSessionManager : public AccpacSessionManager {
public:
    void setApplicationId(const std::string&) override {}
    void setApplicationVersion(const std::string&) override {}
    void setProgramName(const std::string&) override {}
    void setServerName(const std::string&) override {}
    void setAppHandle(int32_t) override {}
    int32_t signOn(const std::string&, AccpacSession&) override { return 0; }
};

}  // namespace

std::unique_ptr<AccpacSessionManager> LinuxAccpac::createSessionManager() {
    return std::make_unique<AbsentSessionManager>();
}

std::unique_ptr<AccpacSession> LinuxAccpac::createSession() { return std::make_unique<AbsentSession>(); }

}  // namespace platform
