#include <syslog.h>

#include "platform/linux/backends.h"

namespace platform {

void LinuxEventLog::writeError(const std::string& source, const std::string& text) {
    // Each line end of the text becomes a plain LF, the journal's own line end.
    std::string message;
    message.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        message += text[i];
    }
    // openlog keeps the pointer to the name, so the log is closed again while source is alive.
    openlog(source.c_str(), LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", message.c_str());
    closelog();
}

}  // namespace platform
