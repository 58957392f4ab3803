// The SMTP client on libcurl against a real SMTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/smtp_server.h"

using namespace nimbrel::test;

namespace {
platform::MailServer serverAt(const std::string& url) {
    platform::MailServer s;
    s.url = url;
    s.from = "Nimbrel <nimbrel@example.test>";
    return s;
}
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
