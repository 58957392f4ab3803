// The ACCPAC and Outlook paths of the backend, end to end through COM. scripts/test-windows runs this
// program twice: before the test servers are registered (NIMBREL_TEST_COM_SERVERS=absent) and after
// (=registered, with the profile and the record file named in the environment).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"
#include "win_test_support.h"

namespace {

using nimbrel::wintest::envText;

bool registered() { return envText("NIMBREL_TEST_COM_SERVERS") == "registered"; }
bool absent() { return envText("NIMBREL_TEST_COM_SERVERS") == "absent"; }

// The user's temporary folder moved to a folder of the test's own (GetTempPathW reads TMP first), so
// that whatever a send leaves there is seen.
class OwnTemp {
public:
    OwnTemp() {
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(L"TMP", old, 32768);
        had_ = n > 0 && n < 32768;
        if (had_) old_ = old;
        SetEnvironmentVariableW(L"TMP", platform::win::widen(dir_.path()).c_str());
    }
    ~OwnTemp() { SetEnvironmentVariableW(L"TMP", had_ ? old_.c_str() : nullptr); }
    const std::string& path() const { return dir_.path(); }
    // Every file and folder in it, as "folder\\file" below a folder, sorted.
    std::vector<std::string> contents() const { return listed(dir_.path(), ""); }

private:
    static std::vector<std::string> listed(const std::string& folder, const std::string& prefix) {
        std::vector<std::string> out;
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW(platform::win::widen(folder + "\\*").c_str(), &d);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            const std::string name = platform::win::narrow(d.cFileName);
            if (name == "." || name == "..") continue;
            out.push_back(prefix + name);
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                for (auto& inner : listed(folder + "\\" + name, prefix + name + "\\")) out.push_back(inner);
        } while (FindNextFileW(h, &d));
        FindClose(h);
        std::sort(out.begin(), out.end());
        return out;
    }
    nimbrel::wintest::TempFolder dir_{"nimbrel-own-temp"};
    bool had_ = false;
    std::wstring old_;
};

std::string everyByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

std::string megabyte() {
    std::string bytes;
    for (size_t i = 0; bytes.size() < (1u << 20); ++i)
        bytes += "line " + std::to_string(i) + "\tGrüße \xe2\x80\x93 user-1\r\n";
    bytes.resize(1u << 20);
    return bytes;
}

// What a redacted send attaches: copies that exist in no file.
const std::vector<platform::MailAttachmentData> kCopies{
    {"NB-2.log", "Computer Name\t\t: computer-1\r\nUser\t: user-1\r\n\r\nZürich \xe2\x80\x93 ok\r\n"},
    {"NB-2.rtf", "{\\rtf1\\ansi Z\\'fcrich\\par\r\n}"},
    {"Übersicht NB-2.bin", everyByte()},
    {"NB-2.map.txt", megabyte()},
};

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
    EXPECT_FALSE(mail.available({}));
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
    fs.writeUsersFile(dir.file("NB-1.log"), "log");
    fs.writeUsersFile(dir.file("NB-1.rtf"), "{\\rtf1}");
    const std::string record = envText("NIMBREL_TEST_OUTLOOK_RECORD");
    DeleteFileA(record.c_str());
    platform::OutlookMail mail;
    ASSERT_TRUE(mail.available({}));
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
                       "\r\nBody\r\nline 2"
                       "\r\n--- Attachment NB-1.log (3 bytes) ---\r\nlog"
                       "\r\n--- Attachment NB-1.rtf (7 bytes) ---\r\n{\\rtf1}");
}

TEST(OutlookMail, CopiesFromMemoryAreAttachedAfterTheFilesWithTheirBytesAndTheirFolderGoes) {
    if (!registered()) GTEST_SKIP() << "the Outlook test server is not registered";
    nimbrel::wintest::TempFolder dir;  // before the temporary folder moves
    OwnTemp temp;
    platform::WindowsFileSystem fs;
    fs.writeUsersFile(dir.file("NB-1.log"), "log");
    const std::string record = envText("NIMBREL_TEST_OUTLOOK_RECORD");
    DeleteFileA(record.c_str());
    platform::MailMessage message{
        "support@brindleworks.example", "Session Log", "Body", {dir.file("NB-1.log")}};
    message.attachedData = kCopies;
    std::vector<std::string> whileSending;
    const auto r = platform::OutlookMail().send({}, message, {[&] { whileSending = temp.contents(); }});
    ASSERT_TRUE(r.sent()) << r.detail;
    // Each copy under its exact name, together in one folder of this send's own in the temporary folder.
    ASSERT_EQ(whileSending.size(), 1 + kCopies.size());
    const std::string folder = whileSending[0];
    EXPECT_EQ(folder.rfind("nimbrel-mail-", 0), 0u) << folder;
    std::vector<std::string> expected{folder};
    for (const auto& c : kCopies) expected.push_back(folder + "\\" + c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(whileSending, expected);
    EXPECT_EQ(temp.contents(), std::vector<std::string>{}) << "the copies were left behind";

    std::string want =
        "To: support@brindleworks.example\r\nSubject: Session Log\r\nAttachment: " + dir.file("NB-1.log") +
        "\r\n";
    for (const auto& c : kCopies)
        want += "Attachment: " + temp.path() + "\\" + folder + "\\" + c.name + "\r\n";
    want +=
        "BodyFormat: 2\r\nOrder: Attachment Attachment Attachment Attachment Attachment To Subject "
        "BodyFormat Body\r\n\r\nBody";
    want += "\r\n--- Attachment NB-1.log (3 bytes) ---\r\nlog";
    for (const auto& c : kCopies)
        want += "\r\n--- Attachment " + c.name + " (" + std::to_string(c.bytes.size()) + " bytes) ---\r\n" +
                c.bytes;
    const std::string got = fs.readFile(record);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << got.substr(0, 2000);
}

TEST(OutlookMail, TheCopiesGoAlsoWhenTheSendFails) {
    if (!registered()) GTEST_SKIP() << "the Outlook test server is not registered";
    OwnTemp temp;
    platform::MailMessage message{
        "", "Session Log", "Body", {}};  // Outlook sends nothing without a recipient
    message.attachedData = kCopies;
    size_t most = 0;
    const auto r =
        platform::OutlookMail().send({}, message, {[&] { most = std::max(most, temp.contents().size()); }});
    EXPECT_EQ(r.failure, platform::MailFailure::Other) << r.detail;
    EXPECT_EQ(most, 1 + kCopies.size()) << "the copies were not written where Outlook could read them";
    EXPECT_EQ(temp.contents(), std::vector<std::string>{});
}

TEST(OutlookMail, WithoutOutlookNoCopyIsLeftBehind) {
    if (!absent()) GTEST_SKIP() << "the Outlook test server is registered";
    OwnTemp temp;
    platform::MailMessage message{"support@brindleworks.example", "s", "b", {}};
    message.attachedData = kCopies;
    const auto r = platform::OutlookMail().send({}, message, {});
    EXPECT_EQ(r.failure, platform::MailFailure::ClientUnavailable) << r.detail;
    EXPECT_EQ(temp.contents(), std::vector<std::string>{});
}

// A name that is no plain file name Windows would keep as given is refused before anything is written
// and before Outlook starts; so is a second copy of the same name, which would overwrite the first.
TEST(OutlookMail, AnAttachmentNameThatIsNoPlainFileNameIsRefused) {
    OwnTemp temp;
    const std::string record = envText("NIMBREL_TEST_OUTLOOK_RECORD");
    if (!record.empty()) DeleteFileA(record.c_str());
    const std::vector<std::string> names{"",
                                         ".",
                                         "..",
                                         "..\\NB-1.log",
                                         "logs/NB-1.log",
                                         "C:\\NB-1.log",
                                         "C:NB-1.log",
                                         "NB-1.log:hidden",
                                         "NB\t1.log",
                                         "NB-1.log\r\n",
                                         std::string("NB\0.log", 6),
                                         "NB\x7f.log",
                                         "NB?.log",
                                         "NB*.log",
                                         "NB<1>.log",
                                         "NB|1.log",
                                         "NB\"1\".log",
                                         "NB-1.",
                                         "NB-1.log ",
                                         "CON",
                                         "con.txt",
                                         "NUL",
                                         "Aux.log",
                                         "PRN",
                                         "COM1.log",
                                         "lpt9",
                                         "NB\xff.log"};
    for (const std::string& name : names) {
        platform::MailMessage message{"support@brindleworks.example", "s", "b", {}};
        message.attachedData = {{"NB-1.log", "fine"}, {name, "bytes"}};
        const auto r = platform::OutlookMail().send({}, message, {});
        EXPECT_EQ(r.failure, platform::MailFailure::AttachmentUnreadable) << "'" << name << "'";
        EXPECT_NE(r.detail.find("attachment"), std::string::npos) << r.detail;
    }
    platform::MailMessage twice{"support@brindleworks.example", "s", "b", {}};
    twice.attachedData = {{"NB-1.log", "first"}, {"nb-1.LOG", "second"}};
    const auto r = platform::OutlookMail().send({}, twice, {});
    EXPECT_EQ(r.failure, platform::MailFailure::AttachmentUnreadable) << r.detail;
    EXPECT_NE(r.detail.find("nb-1.LOG"), std::string::npos) << r.detail;
    EXPECT_EQ(temp.contents(), std::vector<std::string>{});
    if (!record.empty()) {
        EXPECT_EQ(GetFileAttributesA(record.c_str()), INVALID_FILE_ATTRIBUTES) << "a mail was sent";
    }
    // Names that are fine as they are: blanks inside, several dots, beyond ASCII, a device name inside.
    if (!registered()) return;
    platform::MailMessage fine{"support@brindleworks.example", "s", "b", {}};
    fine.attachedData = {{"NB-1 copy.log", "a"},
                         {"NB.2.log.txt", "b"},
                         {"Prüfung €.log", "c"},
                         {"CONSOLE.log", "d"},
                         {"COM10", "e"}};
    const auto ok = platform::OutlookMail().send({}, fine, {});
    EXPECT_TRUE(ok.sent()) << ok.detail;
    EXPECT_EQ(temp.contents(), std::vector<std::string>{});
}

TEST(OutlookMail, AMissingAttachmentIsRefusedBeforeOutlookStarts) {
    nimbrel::wintest::TempFolder dir;
    platform::OutlookMail mail;
    const auto r = mail.send({}, {"a@b.example", "s", "b", {dir.file("gone.log")}}, {});
    EXPECT_EQ(r.failure, platform::MailFailure::AttachmentUnreadable);
}

}  // namespace
