// A whole run on a workstation with known names, e-mailed to a real SMTP server on 127.0.0.1 with the
// personal details hidden, and the preview of the same message.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "compare/log_reader.h"
#include "email/email.h"
#include "email/email_preview.h"
#include "email/redacted_mail.h"
#include "sessionlog/report_json.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/http_server.h"
#include "support/smtp_server.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::HttpServer;
using nimbrel::test::readFile;
using nimbrel::test::SmtpServer;
using nimbrel::test::writeFile;

namespace {

const std::string kNtKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";

// What this workstation's log holds that says who and where it is. The organisation shares no word with
// the domain, so it cannot pass as hidden when only the domain inside it is.
const std::vector<std::string> kPersonal = {
    "ORION-PC",      "Jane",     "ACME",          "acme.example", "fe80::a00:27ff:fe4e:66a1",
    "198.51.100.23", "ACMECO",   "Acme Trading",  "JDOE",         "ACME-SQL01",
    "ORION-FS",      "Jane Doe", "Orla Holdings", "ACMSYS",       "it@acme.example"};

std::vector<std::string> found(const std::string& text) {
    std::vector<std::string> in;
    for (const auto& p : kPersonal)
        if (text.find(p) != std::string::npos) in.push_back(p);
    return in;
}

std::set<std::string> placeholders(const std::string& text) {
    static const std::regex word(
        R"((computer|user|domain|ip|email|company-id|company-name|accpac-user|server|owner|organisation)-\d+)");
    std::set<std::string> all;
    for (std::sregex_iterator i(text.begin(), text.end(), word), end; i != end; ++i) all.insert(i->str());
    return all;
}

struct Workstation : AppFixture {
    HttpServer web{test::vendorRoutes("<html><body>Current IP Address: 198.51.100.23</body></html>")};
    SmtpServer smtp;

    explicit Workstation(const std::string& mail = "Redact=1\r\n") {
        fake.clock.step = 0;
        auto& sys = fake.system;
        sys.computer = "ORION-PC";
        sys.login = "Jane";
        sys.domain = "acme.example";
        sys.environment = {{"USERDOMAIN", "ACME"}, {"USERNAME", "Jane"}, {"USERPROFILE", "C:\\Users\\Jane"}};
        sys.adapters = {{"eth0", {"10.20.30.40"}}, {"eth1", {"fe80::a00:27ff:fe4e:66a1"}}};
        fake.registry.values[kNtKey + "RegisteredOwner"] = std::string("Jane Doe");
        fake.registry.values[kNtKey + "RegisteredOrganization"] = std::string("Orla Holdings");
        auto& v = fake.accpac.values;
        v.signOn = 1;
        v.user = "JDOE";
        v.companyId = "ACMECO";
        v.companyName = "Acme Trading";
        v.remote = true;
        v.server = "ACME-SQL01";
        v.programs = dir.file("programs");
        v.shared = "\\\\ORION-FS\\Sage300\\Data\\";
        v.organisations = {{"ACMSYS", "Acme System", ""}, {"ACMECO", "Acme Trading", "ACMSYS"}};
        std::filesystem::create_directory(v.programs);
        app.config.vendorUrl = web.baseUrl();
        app.config.checkIpUrl = web.baseUrl() + "/";
        writeFile(ini(),
                  "[General]\r\nEmailTo=it@acme.example\r\n[Mail]\r\nSmtpUrl=" + smtp.url() + "\r\n" + mail);
        modStartup::Main(app);
        controller.Form_Activate();
        ui.boxes.clear();
    }
    std::string base() const { return logs() + "/NB-" + app.run.logStamp; }
    std::string name() const { return "NB-" + app.run.logStamp; }
};

}  // namespace

TEST(RedactedMail, NoPersonalValueLeavesAndTheMapGivesThemBack) {
    Workstation w;
    ASSERT_TRUE(w.app.run.logSaved);
    // The saved pair is whole: every value is in it.
    const std::string savedLog = readFile(w.base() + ".log");
    for (const auto& p : kPersonal) EXPECT_NE(savedLog.find(p), std::string::npos) << p;

    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    EXPECT_EQ(w.ui.lastStatus(), "Email sent!");
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& msg = messages[0];
    ASSERT_EQ(msg.files.size(), 2u);
    const std::string& log = msg.files.at(w.name() + ".log");
    const std::string& rtf = msg.files.at(w.name() + ".rtf");
    EXPECT_EQ(found(log), std::vector<std::string>{});
    EXPECT_EQ(found(rtf), std::vector<std::string>{});
    EXPECT_EQ(found(msg.body), std::vector<std::string>{});
    EXPECT_NE(msg.body.find(log), std::string::npos);  // the body's log is the attached copy
    // The recipient's own address may be named where the message is addressed, nowhere else.
    EXPECT_EQ(msg.to, "it@acme.example");
    EXPECT_EQ(msg.subject, "Brindle Works Nimbrel Log - " + w.app.run.logStamp);

    // The copy reads as a Session Log: the same lines, the same labels, only values differ.
    auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_EQ(lines(log), lines(savedLog));
    const SavedLog whole = ReadSavedLog(savedLog), hidden = ReadSavedLog(log);
    ASSERT_EQ(hidden.sections.size(), whole.sections.size());
    for (size_t s = 0; s < whole.sections.size(); ++s) {
        ASSERT_EQ(hidden.sections[s].rows.size(), whole.sections[s].rows.size()) << whole.sections[s].title;
        for (size_t r = 0; r < whole.sections[s].rows.size(); ++r)
            EXPECT_EQ(hidden.sections[s].rows[r].label, whole.sections[s].rows[r].label);
    }
    EXPECT_NE(log.find("Computer Name\t\t: computer-1\r\n"), std::string::npos);
    EXPECT_NE(log.find("Company\t\t\t: organisation-1\r\n"), std::string::npos);
    EXPECT_NE(log.find("Domain\\User\t\t\t: domain-1\\user-1\r\n"), std::string::npos);
    EXPECT_NE(log.find("Shared Data Path\t\t: \\\\server-"), std::string::npos);

    // The same placeholders in the three forms.
    const std::string json = ReportJson(ReadSavedLog(log), RunFacts(w.app));
    EXPECT_EQ(found(json), std::vector<std::string>{});
    EXPECT_EQ(placeholders(rtf), placeholders(log));
    EXPECT_EQ(placeholders(json), placeholders(log));

    // The map beside the log names each placeholder's value, and is never attached.
    const std::string map = readFile(w.base() + ".map.txt");
    std::map<std::string, std::string> back;
    const std::regex entry("([a-z-]+-\\d+)\t([^\r]*)\r\n");
    for (std::sregex_iterator i(map.begin(), map.end(), entry), end; i != end; ++i) back[(*i)[1]] = (*i)[2];
    for (const auto& p : placeholders(log)) EXPECT_TRUE(back.count(p)) << p;
    EXPECT_EQ(back.at("computer-1"), "ORION-PC");
    EXPECT_EQ(back.at("user-1"), "Jane");
    EXPECT_EQ(back.at("ip-1"), "fe80::a00:27ff:fe4e:66a1");
    EXPECT_EQ(back.at("ip-2"), "198.51.100.23");
    EXPECT_EQ(back.at("company-id-1"), "ACMECO");
    EXPECT_EQ(back.at("accpac-user-1"), "JDOE");
    EXPECT_EQ(readFile(w.base() + ".log"), savedLog);
}

TEST(RedactedMail, WithoutRedactTheMailIsTheSavedPairAndThePane) {
    for (const char* mail : {"", "Redact=0\r\n", "Redact=yes\r\n"}) {
        Workstation w(mail);
        w.ui.answers = {answer::kYes};
        modOutlook::EmailMenu(w.app);
        const auto messages = w.smtp.messages();
        ASSERT_EQ(messages.size(), 1u) << mail;
        EXPECT_EQ(messages[0].files.at(w.name() + ".log"), readFile(w.base() + ".log"));
        EXPECT_EQ(messages[0].files.at(w.name() + ".rtf"), readFile(w.base() + ".rtf"));
        EXPECT_TRUE(messages[0].body.ends_with(w.app.run.log.plainText() + modOutlook::Signature()));
        EXPECT_FALSE(test::exists(w.base() + ".map.txt"));
    }
}

TEST(RedactedMail, TheNextRunKeepsThePlaceholdersOfTheFirst) {
    Workstation w;
    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    // The next run: the workstation moved to another network.
    w.fake.system.adapters = {{"eth1", {"10.99.0.7"}}};
    w.fake.clock.time.second += 5;
    w.controller.mnuRefresh_Click();
    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::string first = messages[0].files.begin()->second, second = messages[1].files.begin()->second;
    EXPECT_NE(second.find("Computer Name\t\t: computer-1\r\n"), std::string::npos);
    EXPECT_NE(first.find("IP Address\t\t\t: ip-1\r\n"), std::string::npos);
    EXPECT_NE(second.find("IP Address\t\t\t: ip-3\r\n"), std::string::npos);  // a new address, a new number
    EXPECT_EQ(found(second), std::vector<std::string>{});
    EXPECT_EQ(second.find("10.99.0.7"), std::string::npos);
}

TEST(EmailPreview, ShowsTheMessageWholeOrHiddenAndSendsWhatItShows) {
    Workstation w("");
    EmailPreviewPresenter preview(w.app);
    EXPECT_FALSE(preview.hidePersonalDetails());  // no Redact setting
    EXPECT_EQ(preview.recipient(), "it@acme.example");
    EXPECT_EQ(preview.subject(), "Brindle Works Nimbrel Log - " + w.app.run.logStamp);
    ASSERT_EQ(preview.attachments().size(), 2u);
    EXPECT_EQ(preview.attachments()[0].name, w.name() + ".log");
    EXPECT_EQ(preview.attachments()[0].text, readFile(w.base() + ".log"));
    EXPECT_EQ(preview.attachments()[1].text, readFile(w.base() + ".rtf"));
    EXPECT_TRUE(preview.attachments()[1].rich);
    EXPECT_EQ(preview.document().plainText(), w.app.run.log.plainText());
    EXPECT_NE(preview.body().find("ORION-PC"), std::string::npos);

    preview.setHidePersonalDetails(true);
    EXPECT_EQ(found(preview.body()), std::vector<std::string>{});
    EXPECT_EQ(found(preview.attachments()[0].text), std::vector<std::string>{});
    EXPECT_EQ(found(preview.attachments()[1].text), std::vector<std::string>{});
    EXPECT_EQ(found(preview.document().plainText()), std::vector<std::string>{});
    EXPECT_EQ(preview.document().rtf(), preview.attachments()[1].text);

    // No to the question: nothing sent, the window stays.
    w.ui.answers = {answer::kNo};
    EXPECT_FALSE(preview.send());
    EXPECT_TRUE(w.smtp.messages().empty());
    ASSERT_EQ(w.ui.boxes.size(), 1u);
    EXPECT_EQ(
        w.ui.boxes[0].text,
        "WARNING: Your Nimbrel log will be emailed to it@acme.example.\r\n\r\nDo you wish to continue?");
    // Yes: what was shown is what arrives.
    w.ui.answers = {answer::kYes};
    EXPECT_TRUE(preview.send());
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].body, preview.body());
    EXPECT_EQ(messages[0].files.at(w.name() + ".log"), preview.attachments()[0].text);
    EXPECT_EQ(messages[0].files.at(w.name() + ".rtf"), preview.attachments()[1].text);
    EXPECT_EQ(w.ui.lastStatus(), "Email sent!");
}

TEST(EmailPreview, StartsFromTheSettingAndSaysWhyThereAreNoAttachments) {
    Workstation w;
    EmailPreviewPresenter preview(w.app);
    EXPECT_TRUE(preview.hidePersonalDetails());
    EXPECT_TRUE(preview.attachmentsNote().empty());
    // A run whose log was not saved sends its body alone.
    w.app.run.saveFailure = "disk full";
    EmailPreviewPresenter unsaved(w.app);
    EXPECT_TRUE(unsaved.attachments().empty());
    EXPECT_EQ(unsaved.attachmentsNote(), "No attachments: the log was not saved.");
    w.app.run.saveFailure.clear();
    w.app.run.logStamp.clear();
    EmailPreviewPresenter none(w.app);
    EXPECT_EQ(none.attachmentsNote(), "No attachments: no log was saved in this session.");
    EXPECT_EQ(none.subject(), "Brindle Works Nimbrel Log - ");
    // E-mail disabled: the box, nothing sent, the window stays.
    writeFile(w.ini(), "[General]\r\nDisableEmail=1\r\n");
    EXPECT_FALSE(none.send());
    ASSERT_EQ(w.ui.boxes.size(), 1u);
    EXPECT_EQ(w.ui.boxes[0].text, "Email disabled!");
}

TEST(RedactedMail, AMapThatCannotBeWrittenIsSaidAndTheHiddenCopiesStillGo) {
    Workstation w;
    w.fake.fs.refusedFolder = w.logs();
    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(found(messages[0].files.at(w.name() + ".log")), std::vector<std::string>{});
    EXPECT_TRUE(w.ui.lastStatus().starts_with("Email sent! The map of its placeholders was not saved: "))
        << w.ui.lastStatus();
    EXPECT_FALSE(test::exists(w.base() + ".map.txt"));
}
