// The SMTP client on libcurl against a real SMTP server on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/smtp_server.h"

using namespace nimbrel::test;
using Stall = SmtpServer::Stall;

namespace {
platform::MailServer serverAt(const std::string& url) {
    platform::MailServer s;
    s.url = url;
    s.from = "Nimbrel <nimbrel@example.test>";
    return s;
}

const platform::MailMessage kMessage{"help@example.test", "Log", "body\r\n", {}};
}  // namespace

TEST(CurlMail, NonAsciiTextArrivesIntactAndTheWindowIsPumped) {
    SmtpServer server;
    TempDir dir;
    const std::string big(300, 'x');  // longer than an SMTP line may be
    writeFile(dir.file("a.log"), "Übersicht\r\n" + big + "\r\n");
    platform::CurlMail mail;
    int pumps = 0;
    platform::MailOptions options;
    options.pump = [&] { ++pumps; };
    const std::string body = "Grüße aus Zürich\r\n" + big + "\r\n.\r\nlast line\r\n";
    auto result =
        mail.send(serverAt(server.url()),
                  {"Ŝupport Désk <help@example.test>", "Journal – café", body, {dir.file("a.log")}}, options);
    ASSERT_TRUE(result.sent()) << result.detail;
    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, "Journal – café");
    EXPECT_EQ(messages[0].to, "Ŝupport Désk <help@example.test>");
    EXPECT_EQ(messages[0].body, body);  // a line holding only "." survives the SMTP data phase
    EXPECT_EQ(messages[0].files.at("a.log"), "Übersicht\r\n" + big + "\r\n");
    EXPECT_GT(pumps, 0);
}

namespace {
std::string fromBase64(std::string_view text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = digits.find(c);
        if (v == std::string::npos) continue;  // padding
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Whether text is whole UTF-8: every sequence complete, none cut at either end.
bool wholeUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

// A subject of many encoded words, of letters of two, three and four bytes at every offset: each word holds
// whole letters on its own, as a reader that decodes word by word needs (the server's reader joins them).
TEST(CurlMail, NoEncodedWordOfTheSubjectSplitsALetter) {
    SmtpServer server;
    std::string subject = "Journal ";
    for (int i = 0; i < 12; ++i)
        subject +=
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
            "a";  // é € 😀 a
    const auto result =
        platform::CurlMail().send(serverAt(server.url()), {"help@example.test", subject, "b\r\n", {}}, {});
    ASSERT_TRUE(result.sent()) << result.detail;
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, subject);
    const std::string& raw = messages[0].raw;
    const size_t start = raw.find("Subject: ");
    ASSERT_NE(start, std::string::npos);
    const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)");
    std::string joined;
    int words = 0;
    size_t stop = raw.find("\r\n", start);  // the header goes on over lines that start with a blank
    while (stop != std::string::npos && stop + 2 < raw.size() &&
           (raw[stop + 2] == ' ' || raw[stop + 2] == '\t'))
        stop = raw.find("\r\n", stop + 2);
    const std::string header = raw.substr(start, stop - start);
    for (std::sregex_iterator i(header.begin(), header.end(), word), end; i != end; ++i, ++words) {
        const std::string part = fromBase64((*i)[1].str());
        EXPECT_TRUE(wholeUtf8(part)) << "word " << words << " cuts a letter";
        joined += part;
    }
    EXPECT_GT(words, 2);
    EXPECT_EQ(joined, subject);
}

// The greeting the caller names is the one EHLO gives, whatever path the server's address had; without
// one, the computer's own name.
TEST(CurlMail, TheGreetingIsTheOneAskedFor) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (const char* path : {"", "/", "/mail.example.test"}) {
        SmtpServer server;
        platform::CurlMail mail;
        platform::MailServer s = serverAt(server.url() + path);
        s.greeting = "[127.0.0.1]";
        ASSERT_TRUE(mail.send(s, kMessage, {}).sent()) << path;
        EXPECT_NE(server.received().find("EHLO [127.0.0.1]\r\n"), std::string::npos) << path;
        EXPECT_EQ(server.received().find(std::string("EHLO ") + host + "\r\n"), std::string::npos) << path;
    }
    SmtpServer server;
    platform::CurlMail mail;
    ASSERT_TRUE(mail.send(serverAt(server.url()), kMessage, {}).sent());
    EXPECT_NE(server.received().find(std::string("EHLO ") + host + "\r\n"), std::string::npos);
    platform::MailServer broken = serverAt(server.url());
    broken.greeting = "x\r\nRSET";
    EXPECT_EQ(mail.send(broken, kMessage, {}).failure, platform::MailFailure::BadAddress);
}

// A list of recipients, as the recipient setting may hold one: each gets the message, and one without an
// address stops the send before anything goes out.
TEST(CurlMail, EveryRecipientOfAListGetsTheMessage) {
    const struct {
        const char* to;
        std::vector<std::string> envelope;
        const char* header;  // empty: refused before sending
    } cases[] = {
        {"Help Desk <help@example.test>; Ops <ops@example.test>",
         {"help@example.test", "ops@example.test"},
         "Help Desk <help@example.test>, Ops <ops@example.test>"},
        {"help@example.test, ops@example.test ,",
         {"help@example.test", "ops@example.test"},
         "help@example.test, ops@example.test"},
        {"\"Desk; Help\" <help@example.test>", {"help@example.test"}, "\"Desk; Help\" <help@example.test>"},
        {"<help@example.test>", {"help@example.test"}, "help@example.test"},
        {"Help Desk <help@example.test>; Nobody <>", {}, ""},
        {"Help Desk <help@example.test>; two words", {}, ""},
        {" ; ", {}, ""},
    };
    for (const auto& c : cases) {
        SmtpServer server;
        platform::CurlMail mail;
        const platform::MailResult result =
            mail.send(serverAt(server.url()), {c.to, "Log", "body\r\n", {}}, {});
        const auto messages = server.messages();
        if (*c.header == '\0') {
            EXPECT_EQ(result.failure, platform::MailFailure::BadAddress) << c.to;
            EXPECT_TRUE(messages.empty()) << c.to;
            continue;
        }
        ASSERT_TRUE(result.sent()) << c.to << ": " << result.detail;
        ASSERT_EQ(messages.size(), 1u) << c.to;
        EXPECT_EQ(messages[0].envelopeTo, c.envelope) << c.to;
        EXPECT_EQ(messages[0].to, c.header) << c.to;
    }
}

TEST(CurlMail, ALineBreakInAHeaderIsRefusedBeforeAnythingIsSent) {
    SmtpServer server;
    platform::CurlMail mail;
    auto result = mail.send(serverAt(server.url()),
                            {"help@example.test\r\nBcc: other@example.test", "Log", "body", {}}, {});
    EXPECT_EQ(result.failure, platform::MailFailure::BadAddress);
    EXPECT_TRUE(server.messages().empty());
}

TEST(CurlMail, AnUnreadableAttachmentIsRefusedBeforeAnythingIsSent) {
    SmtpServer server;
    platform::CurlMail mail;
    auto result = mail.send(serverAt(server.url()),
                            {"help@example.test", "Log", "body", {"/nonexistent/NB-x.log"}}, {});
    EXPECT_EQ(result.failure, platform::MailFailure::AttachmentUnreadable);
    EXPECT_TRUE(server.messages().empty());
}

// Copies made in memory go after the files, in order, each under its own name, typed and encoded as a file
// of that name would be, and arrive byte for byte: line ends, TABs, UTF-8, every byte value, and a megabyte.
TEST(CurlMail, AttachmentsFromMemoryFollowTheFilesAndArriveExactly) {
    SmtpServer server;
    TempDir dir;
    writeFile(dir.file("NB-1.log"), "the log\r\n");
    writeFile(dir.file("NB-1.rtf"), "{\\rtf1 the log}");
    std::string everyByte;
    for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
    std::string megabyte;
    for (size_t i = 0; megabyte.size() < (1u << 20); ++i)
        megabyte += "line " + std::to_string(i) + "\tGrüße \xe2\x80\x93 user-1\r\n";
    megabyte.resize(1u << 20);
    const std::vector<platform::MailAttachmentData> data{
        {"NB-2.log",
         "Computer Name\t\t: computer-1\r\nUser\t: user-1\r\n\r\n.\r\nZürich \xe2\x80\x93 ok\r\n"},
        {"NB-2.rtf", "{\\rtf1\\ansi Z\\'fcrich\\par\r\n}"},
        {"NB-2 every byte.bin", everyByte},
        {"NB-2.map.txt", megabyte},
    };
    platform::MailMessage message{
        "help@example.test", "Log", "body\r\n", {dir.file("NB-1.log"), dir.file("NB-1.rtf")}};
    message.attachedData = data;
    const auto result = platform::CurlMail().send(serverAt(server.url()), message, {});
    ASSERT_TRUE(result.sent()) << result.detail;
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& got = messages[0];
    EXPECT_EQ(got.body, "body\r\n");
    std::vector<std::string> names;
    for (const auto& a : got.attachments) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NB-1.log", "NB-1.rtf", "NB-2.log", "NB-2.rtf",
                                               "NB-2 every byte.bin", "NB-2.map.txt"}));
    ASSERT_EQ(got.attachments.size(), 6u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(got.attachments[i + 2].type, got.attachments[i].type) << got.attachments[i + 2].name;
        EXPECT_EQ(got.attachments[i + 2].encoding, got.attachments[i].encoding)
            << got.attachments[i + 2].name;
    }
    EXPECT_EQ(got.attachments[2].type, "text/plain");
    EXPECT_EQ(got.attachments[3].type, "application/rtf");
    EXPECT_EQ(got.attachments[4].type, "application/octet-stream");
    EXPECT_EQ(got.files.at("NB-1.log"), "the log\r\n");
    for (const auto& d : data) {
        ASSERT_EQ(got.files.count(d.name), 1u) << d.name;
        EXPECT_EQ(got.files.at(d.name).size(), d.bytes.size()) << d.name;
        EXPECT_TRUE(got.files.at(d.name) == d.bytes) << d.name;
    }
}

// A name that is no plain file name is refused before anything goes to the server.
TEST(CurlMail, AnAttachmentNameThatIsNoPlainFileNameIsRefusedBeforeConnecting) {
    SmtpServer server;
    const std::vector<std::string> names{"",
                                         ".",
                                         "..",
                                         "../NB-1.log",
                                         "logs/NB-1.log",
                                         "C:\\NB-1.log",
                                         "NB-1\\.log",
                                         "NB-1.log\r\nContent-Type: text/html",
                                         "NB\t1.log",
                                         std::string("NB\0.log", 6),
                                         "NB\x7f.log"};
    for (const std::string& name : names) {
        platform::MailMessage message = kMessage;
        message.attachedData = {{"NB-1.log", "fine"}, {name, "bytes"}};
        const auto result = platform::CurlMail().send(serverAt(server.url()), message, {});
        EXPECT_EQ(result.failure, platform::MailFailure::AttachmentUnreadable) << "'" << name << "'";
        EXPECT_NE(result.detail.find("attachment"), std::string::npos) << result.detail;
    }
    EXPECT_TRUE(server.messages().empty());
    EXPECT_EQ(server.received(), "") << "the client connected";
}

// A server that stops answering at some stage of the dialogue: the send ends by its own deadline, hangs up,
// and pumps the caller all along, also while libcurl waits for the answer to the end of the message.
class CurlMailStall : public testing::TestWithParam<Stall> {};

TEST_P(CurlMailStall, EndsAtTheDeadlineAndKeepsPumping) {
    SmtpServer server(SmtpServer::Options{.stall = GetParam(), .holdSeconds = 20});
    platform::CurlMail mail(1000, 1500);
    int pumpsWhileStalled = 0;
    platform::MailOptions options;
    options.pump = [&] { pumpsWhileStalled += server.stalled(); };
    const auto result = mail.send(serverAt(server.url()), kMessage, options);
    EXPECT_EQ(result.failure, platform::MailFailure::TimedOut) << result.detail;
    EXPECT_TRUE(server.stalled());
    EXPECT_TRUE(server.clientHungUp()) << "the client was still waiting when the server gave up";
    EXPECT_GT(pumpsWhileStalled, 2);
    EXPECT_TRUE(server.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Stage, CurlMailStall, testing::Values(Stall::Ehlo, Stall::Rcpt, Stall::Dot),
                         [](const testing::TestParamInfo<Stall>& info) {
                             return std::string(info.param == Stall::Ehlo   ? "Ehlo"
                                                : info.param == Stall::Rcpt ? "Rcpt"
                                                                            : "AfterTheMessage");
                         });

// After the message libcurl waits for the answer on its own timer of whole seconds and then for the answer
// to QUIT: seconds past the deadline. The send holds its own deadline, so it is what ends the wait.
TEST(CurlMail, TheSendsOwnDeadlineEndsTheWaitForTheAnswerToTheMessage) {
    SmtpServer server(SmtpServer::Options{.stall = Stall::Dot, .holdSeconds = 20});
    platform::CurlMail mail(1000, 1500);
    const auto result = mail.send(serverAt(server.url()), kMessage, {});
    EXPECT_EQ(result.failure, platform::MailFailure::TimedOut) << result.detail;
    EXPECT_NE(result.detail.find("within the deadline of 1500 ms"), std::string::npos) << result.detail;
    EXPECT_TRUE(server.messages().empty());
}

TEST(CurlMail, ASilentServerEndsAtTheConnectDeadline) {
    SilentServer silent;
    platform::CurlMail mail(500, 1500);
    int pumps = 0;
    platform::MailOptions options;
    options.pump = [&] { ++pumps; };
    const auto result =
        mail.send(serverAt("smtp://127.0.0.1:" + std::to_string(silent.port())), kMessage, options);
    EXPECT_EQ(result.failure, platform::MailFailure::TimedOut) << result.detail;
    EXPECT_GT(pumps, 2);
}

// Where a login comes from, and what is sent to a server that offers AUTH but no STARTTLS: never a
// credential in clear; without a login the message still goes.
struct LoginCase {
    const char* name;
    const char* netrc;     // the netrc file's text; "FIFO" or "FOLDER" for such an entry; empty: none
    const char* userinfo;  // before the host in the server address
    bool refused;          // with MailFailure::LoginNeedsTls
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class CurlMailLogin : public testing::TestWithParam<LoginCase> {};

TEST_P(CurlMailLogin, NeverGoesOutOnAPlainConnection) {
    const LoginCase& c = GetParam();
    SmtpServer server(SmtpServer::Options{.offerAuth = true});
    TempDir home;
    const std::string netrc = home.file(".netrc");
    const std::string text = c.netrc;
    if (text == "FIFO")
        ASSERT_EQ(::mkfifo(netrc.c_str(), 0600), 0);
    else if (text == "FOLDER")
        ASSERT_EQ(::mkdir(netrc.c_str(), 0700), 0);
    else if (!text.empty())
        writeFile(netrc, text);
    platform::CurlMail mail;
    mail.setNetrcFile(netrc);
    const std::string url =
        "smtp://" + std::string(c.userinfo) + "127.0.0.1:" + std::to_string(server.port());
    const auto result = mail.send(serverAt(url), kMessage, {});
    EXPECT_TRUE(server.logins().empty()) << server.logins().at(0);
    // Not in clear, nor base64-encoded as AUTH PLAIN or AUTH LOGIN would send it.
    const std::string wire = server.received();
    for (const char* secret : {"s3cret", "AGFsaWNlAHMzY3JldA", "czNjcmV0"})
        EXPECT_EQ(wire.find(secret), std::string::npos) << secret;
    if (c.refused) {
        EXPECT_EQ(result.failure, platform::MailFailure::LoginNeedsTls) << result.detail;
        EXPECT_TRUE(server.messages().empty());
    } else {
        EXPECT_TRUE(result.sent()) << result.detail;
        EXPECT_EQ(server.messages().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Netrc, CurlMailLogin,
    testing::Values(LoginCase{"MachineEntry", "machine 127.0.0.1 login alice password s3cret\n", "", true},
                    LoginCase{"DefaultEntry",
                              "machine mail.example.test login bob password x\n"
                              "default login alice password s3cret\n",
                              "", true},
                    LoginCase{"LoginInTheAddress", "", "alice:s3cret@", true},
                    LoginCase{"UserInTheAddressPasswordInNetrc",
                              "machine 127.0.0.1 login alice password s3cret\n", "alice@", true},
                    LoginCase{"OtherMachineOnly", "machine mail.example.test login alice password s3cret\n",
                              "", false},
                    LoginCase{"NoNetrc", "", "", false}, LoginCase{"NetrcIsAFifo", "FIFO", "", false},
                    LoginCase{"NetrcIsAFolder", "FOLDER", "", false}),
    [](const testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST(CurlMail, ALoginGoesOverTlsWhenRequiredToo) {
    // RequireTLS with a login: the reason names the login, which stayed here.
    SmtpServer server(SmtpServer::Options{.offerAuth = true});
    TempDir home;
    writeFile(home.file(".netrc"), "machine 127.0.0.1 login alice password s3cret\n");
    platform::CurlMail mail;
    mail.setNetrcFile(home.file(".netrc"));
    auto to = serverAt(server.url());
    to.requireTls = true;
    const auto result = mail.send(to, kMessage, {});
    EXPECT_EQ(result.failure, platform::MailFailure::LoginNeedsTls) << result.detail;
    EXPECT_TRUE(server.logins().empty());
}

TEST(CurlMail, AnAddressBeyondAsciiIsRefusedBeforeAnythingIsSent) {
    SmtpServer server;
    platform::CurlMail mail;
    for (const char* to : {"zoë@désk.example", "Zoë <zoë@désk.example>", "zoe@d\xc3\xa9sk.example"}) {
        auto message = kMessage;
        message.to = to;
        const auto result = mail.send(serverAt(server.url()), message, {});
        EXPECT_EQ(result.failure, platform::MailFailure::NonAsciiAddress) << to << ": " << result.detail;
    }
    auto from = serverAt(server.url());
    from.from = "Zoë <zoë@example.test>";
    EXPECT_EQ(mail.send(from, kMessage, {}).failure, platform::MailFailure::NonAsciiAddress);
    EXPECT_TRUE(server.messages().empty());
    EXPECT_EQ(server.received().find("zo\xc3\xab"), std::string::npos) << "an 8-bit address went out";
    // A name beyond ASCII before a plain address is fine: it goes as an encoded word.
    auto named = kMessage;
    named.to = "Zoë Désk <zoe@example.test>";
    EXPECT_TRUE(mail.send(serverAt(server.url()), named, {}).sent());
}

// A greeting of 10 MB: the send fails by the deadline at the latest, and sends nothing.
TEST(CurlMail, ATenMegabyteGreetingIsNoServer) {
    for (int line : {0, 1000}) {
        SmtpServer server(SmtpServer::Options{.bannerBytes = 10 << 20, .bannerLine = line});
        platform::CurlMail mail(1000, 1500);
        const auto result = mail.send(serverAt(server.url()), kMessage, {});
        EXPECT_FALSE(result.sent()) << line;
        EXPECT_NE(result.failure, platform::MailFailure::None) << result.detail;
    }
}

// A server that answers out of turn, on a plain socket: one connection, each command answered as the
// case says. libcurl takes whatever reply comes next as the answer to its command; the message counts as
// sent only when the server's own answer to its end accepted it.
namespace {

struct OutOfTurn {
    const char* name;
    std::string afterEhlo;  // sent unasked right after the answer to EHLO
    std::string endReply;   // the answer to the end of the message; empty: the connection is closed after 354
    platform::MailFailure failure;
};

void PrintTo(const OutOfTurn& c, std::ostream* os) { *os << c.name; }

class ScriptedSmtp {
public:
    explicit ScriptedSmtp(const OutOfTurn& script) : script_(script) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(listen_, 1) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("no listening socket");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedSmtp() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    bool messageArrived() const { return arrived_; }

private:
    void serve() {
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        std::string in;
        auto say = [&](const std::string& text) { (void)!::send(c, text.data(), text.size(), MSG_NOSIGNAL); };
        // The next line from the client, or false when it went.
        auto line = [&](std::string& out) {
            for (;;) {
                if (const auto end = in.find("\r\n"); end != std::string::npos) {
                    out = in.substr(0, end);
                    in.erase(0, end + 2);
                    return true;
                }
                char buffer[4096];
                const ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
                if (got <= 0) return false;
                in.append(buffer, static_cast<size_t>(got));
            }
        };
        say("220 scripted.test ESMTP\r\n");
        std::string command;
        while (line(command)) {
            const std::string verb = command.substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") {
                say("250-scripted.test\r\n250 8BITMIME\r\n" + script_.afterEhlo);
            } else if (verb == "DATA") {
                say("354 End data with <CR><LF>.<CR><LF>\r\n");
                if (script_.endReply.empty()) break;
                std::string data;
                while (line(data) && data != ".") {
                }
                arrived_ = true;
                say(script_.endReply);
            } else if (verb == "QUIT") {
                say("221 Bye\r\n");
                break;
            } else {
                say("250 Ok\r\n");  // MAIL, RCPT and anything else
            }
        }
        ::close(c);
    }

    OutOfTurn script_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> arrived_{false};
    std::thread thread_;
};

class CurlMailOutOfTurn : public testing::TestWithParam<OutOfTurn> {};

TEST_P(CurlMailOutOfTurn, SentOnlyWhenTheAnswerToTheEndOfTheMessageAcceptedIt) {
    const OutOfTurn& c = GetParam();
    ScriptedSmtp server(c);
    const auto result = platform::CurlMail(2000, 5000).send(serverAt(server.url()), kMessage, {});
    EXPECT_EQ(result.failure, c.failure) << result.detail;
    if (c.failure == platform::MailFailure::None) {
        EXPECT_TRUE(server.messageArrived());
    }
}

// Replies the server sends unasked after EHLO (the answers libcurl would take for MAIL, RCPT and DATA).
const std::string kThreeUnasked = "250 2.1.0 Ok\r\n250 2.1.5 Ok\r\n354 Go ahead\r\n";

INSTANTIATE_TEST_SUITE_P(
    Servers, CurlMailOutOfTurn,
    testing::Values(OutOfTurn{"InStepAccepted", "", "250 2.0.0 Ok: queued\r\n", platform::MailFailure::None},
                    OutOfTurn{"InStepRefused", "", "554 5.7.1 Rejected\r\n",
                              platform::MailFailure::MessageRefused},
                    OutOfTurn{"ThreeUnaskedRepliesThenRefused", kThreeUnasked, "554 5.7.1 Rejected\r\n",
                              platform::MailFailure::OutOfStep},
                    OutOfTurn{"ThreeUnaskedRepliesThenAccepted", kThreeUnasked, "250 2.0.0 Ok: queued\r\n",
                              platform::MailFailure::OutOfStep},
                    OutOfTurn{"ClosedAfter354", "", "", platform::MailFailure::ConnectionClosed}),
    [](const testing::TestParamInfo<OutOfTurn>& info) { return std::string(info.param.name); });

}  // namespace
