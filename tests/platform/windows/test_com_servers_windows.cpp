// The ACCPAC and Outlook paths of the backend, end to end through COM. scripts/test-windows runs this
// program twice: before the test servers are registered (NIMBREL_TEST_COM_SERVERS=absent) and after
// (=registered, with the profile and the record file named in the environment).
#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "win_test_support.h"

namespace {

using nimbrel::wintest::envText;

bool registered() { return envText("NIMBREL_TEST_COM_SERVERS") == "registered"; }
bool absent() { return envText("NIMBREL_TEST_COM_SERVERS") == "absent"; }

TEST(WindowsAccpac, WithoutTheClassesCreationFailsAsCannotCreateObject) {
    if (!absent()) GTEST_SKIP() << "the ACCPAC test server is registered";
    platform::WindowsAccpac accpac;
    try {
        accpac.createSession();
        FAIL() << "created a session without ACCPAC";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::err::kCannotCreateObject);
        EXPECT_NE(f.description().find("can't create object"), std::string::npos) << f.description();
    }
    EXPECT_THROW(accpac.createSessionManager(), platform::Failure);
}

TEST(OutlookMail, WithoutOutlookTheClientIsUnavailable) {
    if (!absent()) GTEST_SKIP() << "the Outlook test server is registered";
    platform::OutlookMail mail;
    EXPECT_FALSE(mail.available());
    const auto r = mail.send({}, {"support@brindleworks.example", "s", "b", {}}, {});
    EXPECT_EQ(r.failure, platform::MailFailure::ClientUnavailable);
    EXPECT_FALSE(r.detail.empty());
    platform::WindowsOffice office;
    EXPECT_EQ(office.applicationVersion("Outlook.Application"), std::nullopt);
}

TEST(WindowsAccpac, SignOnAndEveryReadThroughTheClasses) {
    if (!registered()) GTEST_SKIP() << "the ACCPAC test server is not registered";
    platform::WindowsAccpac accpac;
    auto manager = accpac.createSessionManager();
    auto session = accpac.createSession();
    EXPECT_EQ(session->companyId(), "");  // nothing before the sign-on
    manager->setApplicationId("CS");
    manager->setApplicationVersion("6.6A");
    manager->setProgramName("CS0001");
    manager->setServerName("");
    manager->setAppHandle(0);
    ASSERT_NE(manager->signOn("", *session), 0);
    EXPECT_TRUE(session->isOpen());
    EXPECT_EQ(session->user(), "ADMIN");
    EXPECT_EQ(session->companyId(), "SAMLTD");
    EXPECT_EQ(session->companyName(), "Sample Company Ltd.");
    EXPECT_EQ(session->version(), "6.6A");
    EXPECT_EQ(session->serverName(), "SQL01");
    EXPECT_TRUE(session->remoteConnection());
    EXPECT_EQ(session->productSeries(), 1);
    EXPECT_EQ(session->databaseSeries(), 2);
    const auto date = session->sessionDate();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 24);
    const std::string programs = session->programsPath();
    EXPECT_EQ(programs.substr(programs.size() - 9), "\\programs") << programs;

    auto link = session->openCompanyLink(1, 0);
    auto apps = link->activeApplications();
    ASSERT_EQ(apps->count(), 5);
    EXPECT_EQ(apps->item(0).id, "GL");
    EXPECT_EQ(apps->item(0).sequence, "00");
    EXPECT_EQ(apps->item(2).sequence, "01");
    EXPECT_THROW(apps->item(5), platform::Failure);

    auto orgs = session->organisations();
    ASSERT_EQ(orgs->count(), 2);
    EXPECT_EQ(orgs->item(0).id, "SAMSYS");
    EXPECT_EQ(orgs->item(0).systemDatabaseId, "");
    EXPECT_EQ(orgs->item(1).name, "Sample Company Ltd.");
    EXPECT_EQ(orgs->item(1).systemDatabaseId, "SAMSYS");
}

TEST(OutlookMail, TheMailItemGetsItsAttachmentsFirstThenRecipientSubjectHtmlFormatAndBody) {
    if (!registered()) GTEST_SKIP() << "the Outlook test server is not registered";
    nimbrel::wintest::TempFolder dir;
    platform::WindowsFileSystem fs;
    fs.writeFileAtomic(dir.file("NB-1.log"), "log");
    fs.writeFileAtomic(dir.file("NB-1.rtf"), "{\\rtf1}");
    const std::string record = envText("NIMBREL_TEST_OUTLOOK_RECORD");
    DeleteFileA(record.c_str());
    platform::OutlookMail mail;
    ASSERT_TRUE(mail.available());
    int pumps = 0;
    const auto r = mail.send({},
                             {"Support <support@brindleworks.example>",
                              "Session Log",
                              "Body\r\nline 2",
                              {dir.file("NB-1.log"), dir.file("NB-1.rtf")}},
                             {[&] { ++pumps; }});
    ASSERT_TRUE(r.sent()) << r.detail;
    EXPECT_GT(pumps, 0);
    const std::string got = fs.readFile(record);
    EXPECT_EQ(got, "To: Support <support@brindleworks.example>\r\nSubject: Session Log\r\nAttachment: " +
                       dir.file("NB-1.log") + "\r\nAttachment: " + dir.file("NB-1.rtf") +
                       "\r\nBodyFormat: 2\r\n"
                       // The files go on first; the HTML format is set before the body it converts.
                       "Order: Attachment Attachment To Subject BodyFormat Body\r\n"
                       "\r\nBody\r\nline 2");
}

TEST(OutlookMail, AMissingAttachmentIsRefusedBeforeOutlookStarts) {
    nimbrel::wintest::TempFolder dir;
    platform::OutlookMail mail;
    const auto r = mail.send({}, {"a@b.example", "s", "b", {dir.file("gone.log")}}, {});
    EXPECT_EQ(r.failure, platform::MailFailure::AttachmentUnreadable);
}

}  // namespace
