#pragma once
// Sending one e-mail through the workstation's mail client: a message with a recipient, a subject, a
// plain-text body and file attachments. SMTP submission wherever a server is named, and always on Linux;
// Outlook automation on Windows when none is.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the SMTP client submits mail; read from the settings file's optional Mail section.
struct MailServer {
    std::string url = "smtp://localhost:25";  // smtp:// (STARTTLS when offered) or smtps:// (implicit TLS)
    bool named = false;                       // the settings name the server: SMTP on every system
    bool requireTls = false;                  // refuse to send over a connection that stays plain
    std::string from;                         // envelope and header sender
    // The name the client greets the server with (EHLO); empty: the computer's own name.
    std::string greeting;
};

// An attachment made in memory (a copy that exists in no file), attached under its file name.
struct MailAttachmentData {
    std::string name;   // a plain file name: no folder, no separator
    std::string bytes;  // attached exactly
};

struct MailMessage {
    std::string to;  // "Display Name <address>" or a bare address
    std::string subject;
    std::string body;                                // plain text, CR LF line ends
    std::vector<std::string> attachments;            // full paths, attached with their exact bytes
    std::vector<MailAttachmentData> attachedData{};  // after the files, in order
};

// Why a message was not sent.
enum class MailFailure {
    None,
    ClientUnavailable,  // the mail client cannot be started at all
    BadServer,          // the server address is not one the client can use
    BadAddress,         // the recipient or sender is not an address the client can use
    NonAsciiAddress,    // the recipient or sender address holds characters beyond ASCII
    AttachmentUnreadable,
    Unreachable,    // no connection to the server
    TimedOut,       // the server stopped answering before the deadline
    TlsFailed,      // encryption required or offered but could not be set up
    LoginNeedsTls,  // a login would be used but the server offered no encryption; it was not sent
    LoginDenied,
    RecipientRefused,
    MessageRefused,    // the sender or the message itself was refused
    ConnectionClosed,  // the connection ended after the message went out, before the server answered it
    OutOfStep,         // the server's replies did not follow the commands: whether it took the message is
                       // not known
    Other
};

struct MailResult {
    MailFailure failure = MailFailure::None;
    std::string detail;  // the client's own words, for the record; empty when sent
    bool sent() const { return failure == MailFailure::None; }
};

struct MailOptions {
    // Called at least every few tens of milliseconds while the message is sent, so the caller's window
    // stays alive. May be empty.
    std::function<void()> pump;
};

class Mail {
public:
    virtual ~Mail() = default;
    // A send to this server goes through Outlook (Windows, no server named), not SMTP.
    virtual bool usesOutlook(const MailServer&) { return false; }
    // The mail client of a send to this server exists on this workstation (Outlook installed; SMTP
    // support in the library).
    virtual bool available(const MailServer& server) = 0;
    // Sends the message; never throws for a send that fails, the result says why.
    virtual MailResult send(const MailServer& server, const MailMessage& message,
                            const MailOptions& options) = 0;
};

}  // namespace platform
