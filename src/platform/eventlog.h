#pragma once
#include <string>

namespace platform {

// The system's application log (the Windows event log, syslog on Linux).
class EventLog {
public:
    virtual ~EventLog() = default;
    // One error-priority entry. Throws platform::Failure when it cannot be written.
    virtual void writeError(const std::string& source, const std::string& text) = 0;
};

}  // namespace platform
