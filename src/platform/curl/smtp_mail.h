#pragma once
// The mail client of every system: SMTP submission through libcurl. A backend gives it the login stored
// on its system for a server (~/.netrc on Linux, the Credential Manager on Windows).
#include <optional>
#include <string>

#include "platform/mail.h"

namespace platform {

struct SmtpLogin {
    std::string user, password;
};

// Mail by SMTP submission through libcurl, on a worker thread, while the calling thread pumps the caller
// and holds the deadline.
class SmtpMail : public Mail {
public:
    // Deadlines of one send: for the connection, and for the whole of it (a hard total, whatever stalls).
    explicit SmtpMail(long connectTimeoutMs = 5000, long totalTimeoutMs = 60000);
    bool available(const MailServer& server) override;
    MailResult send(const MailServer& server, const MailMessage& message,
                    const MailOptions& options) override;

protected:
    // The login stored on this system for host (an address's host, without brackets); with user set (the
    // address names one), only a login of that user. Nothing when none is stored.
    virtual std::optional<SmtpLogin> storedLogin(const std::string& host, const std::string& user) = 0;

private:
    std::optional<SmtpLogin> loginFor(const std::string& url);
    long connectTimeoutMs_, totalTimeoutMs_;
};

}  // namespace platform
