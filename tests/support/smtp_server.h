#pragma once
// A real SMTP server on 127.0.0.1 for tests (tests/support/smtp_server.py on aiosmtpd), on a free port of
// its own. It decodes every message it accepts, so a test checks what a reader would get:
//
//     nimbrel::test::SmtpServer server;
//     ... send to server.url() ...
//     auto messages = server.messages();
//     EXPECT_EQ(messages.at(0).subject, "...");
//     EXPECT_EQ(messages.at(0).files.at("NB-x.log"), bytes);
//
// With refuseRecipients every RCPT TO is answered 550; with rawOnly only Message::raw and the envelope are
// filled. Hostile servers (Options): one that never answers a stage of the dialogue, one that takes logins on
// the plain connection. The server stops when the object is destroyed.
#include <map>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace nimbrel::test {

class SmtpServer {
public:
    struct Message {
        std::string envelopeFrom;
        std::vector<std::string> envelopeTo;
        std::string subject, to, from, date;       // decoded header values
        std::string raw;                           // as received
        std::string body;                          // decoded text part
        std::map<std::string, std::string> files;  // attachment name -> decoded bytes
        struct Attachment {
            std::string name, type, encoding;  // file name, content type, transfer encoding
        };
        std::vector<Attachment> attachments;  // in the message's order
    };

    // The answer a stalling server never gives.
    enum class Stall { None, Ehlo, Rcpt, Dot };  // Dot: the end of the message data, after 354
    struct Options {
        bool refuseRecipients = false;
        bool rawOnly = false;  // keep each message as received without decoding it (benchmarks)
        Stall stall = Stall::None;
        int holdSeconds = 30;    // how long a stalled answer is held before the server closes the connection
        bool offerAuth = false;  // AUTH PLAIN LOGIN without STARTTLS; every login is accepted and recorded
        // A greeting of this many bytes and no dialogue: one line without an end, or with bannerLine, "220-"
        // continuation lines of that length.
        long bannerBytes = 0;
        int bannerLine = 0;
    };

    explicit SmtpServer(bool refuseRecipients = false, bool rawOnly = false);
    explicit SmtpServer(const Options& options);
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // Every message accepted so far, oldest first.
    std::vector<Message> messages() const;
    // Stalling servers: the client reached the unanswered stage. The client hung up while the answer was
    // held (false when it was still connected as the hold ended; waits a few seconds for the server's note).
    bool stalled() const;
    bool clientHungUp() const;
    // Logins received ("PLAIN user password"), oldest first.
    std::vector<std::string> logins() const;
    // Every byte clients sent, refused commands included (empty with rawOnly).
    std::string received() const;

private:
    void stop();
    std::string dir_;
    ServerProcess process_;
    int port_ = 0;
};

// "smtp://127.0.0.1:PORT" of a port where nothing listens.
std::string refusedSmtpUrl();

}  // namespace nimbrel::test
