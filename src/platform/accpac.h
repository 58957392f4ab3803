#pragma once
// The ACCPAC automation objects: session manager, session, company link and organisations. The Windows
// backend wraps ACCPAC's own COM classes; the Linux one is a substitute that signs on with values from a
// profile beside the program (accpac-session.ini).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/local_time.h"

namespace platform {

// The most entries a list of the session (active applications, organisations) may hold: far more than
// any company has, and few enough that a run goes through them in moments. A count beyond it is one
// failure of its own, not a loop over billions of items that are not there.
inline constexpr int32_t kMaxAccpacListCount = 100000;

// The count as the list gives it; an Overflow failure naming the list (`what`) when it is beyond
// kMaxAccpacListCount.
inline int32_t CheckedListCount(int32_t count, const std::string& what) {
    if (count > kMaxAccpacListCount)
        raise(err::kOverflow, "Overflow: " + what + " is " + std::to_string(count) +
                                  ", more than the list can hold (" + std::to_string(kMaxAccpacListCount) +
                                  ")");
    return count;
}

struct AccpacApplication {
    std::string id;        // module key
    std::string sequence;  // "00" for the entries that count
};

struct AccpacOrganisation {
    std::string id;
    std::string name;
    std::string systemDatabaseId;  // empty for a system database
};

// Every member below may throw platform::Failure.

// The company's active applications: Count, then Item(0) to Item(Count - 1).
class AccpacApplications {
public:
    virtual ~AccpacApplications() = default;
    virtual int32_t count() = 0;
    virtual AccpacApplication item(int32_t index) = 0;
};

class AccpacCompanyLink {
public:
    virtual ~AccpacCompanyLink() = default;
    virtual std::unique_ptr<AccpacApplications> activeApplications() = 0;
};

// The organisations the session knows: Count, then Item(0) to Item(Count - 1).
class AccpacOrganisations {
public:
    virtual ~AccpacOrganisations() = default;
    virtual int32_t count() = 0;
    virtual AccpacOrganisation item(int32_t index) = 0;
};

class AccpacSession {
public:
    virtual ~AccpacSession() = default;
    virtual std::unique_ptr<AccpacCompanyLink> openCompanyLink(int32_t a, int32_t b) = 0;
    virtual std::unique_ptr<AccpacOrganisations> organisations() = 0;
    virtual bool isOpen() = 0;
    virtual std::string user() = 0;
    virtual std::string companyId() = 0;
    virtual std::string companyName() = 0;
    virtual std::string version() = 0;
    virtual std::string programsPath() = 0;
    virtual std::string sharedDataPath() = 0;
    virtual std::string serverName() = 0;
    virtual LocalTime sessionDate() = 0;
    virtual bool remoteConnection() = 0;
    virtual int32_t productSeries() = 0;
    virtual int32_t databaseSeries() = 0;
};

class AccpacSessionManager {
public:
    virtual ~AccpacSessionManager() = default;
    virtual void setApplicationId(const std::string& v) = 0;
    virtual void setApplicationVersion(const std::string& v) = 0;
    virtual void setProgramName(const std::string& v) = 0;
    virtual void setServerName(const std::string& v) = 0;
    virtual void setAppHandle(int32_t v) = 0;
    // Signs the session on; the result is non-zero when it is signed on to the active company. The
    // session must be one this backend created.
    virtual int32_t signOn(const std::string& text, AccpacSession& session) = 0;
};

class Accpac {
public:
    virtual ~Accpac() = default;
    // Each throws platform::Failure (kCannotCreateObject) when the ACCPAC classes cannot be created.
    virtual std::unique_ptr<AccpacSessionManager> createSessionManager() = 0;
    virtual std::unique_ptr<AccpacSession> createSession() = 0;
};

}  // namespace platform
