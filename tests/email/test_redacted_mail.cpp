// A whole run on a workstation with known names, e-mailed to a real SMTP server on 127.0.0.1 with the
// personal details hidden, and the preview of the same message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "compare/log_reader.h"
#include "core/app_config.h"
#include "email/email.h"
#include "email/email_preview.h"
#include "email/redacted_mail.h"
#include "sessionlog/report_json.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"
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

// The workstation's values, ordinary unless a test names others.
struct Values {
    std::string computer = "ORION-PC", login = "Jane", domain = "ACME", owner = "Jane Doe",
                organisation = "Orla Holdings", accpacUser = "JDOE", companyId = "ACMECO",
                companyName = "Acme Trading", server = "ACME-SQL01", fileServer = "ORION-FS",
                systemId = "ACMSYS", emailTo = "it@acme.example";
};

struct Workstation : AppFixture {
    HttpServer web{test::vendorRoutes("<html><body>Current IP Address: 198.51.100.23</body></html>")};
    SmtpServer smtp;

    explicit Workstation(const std::string& mail = "Redact=1\r\n", const Values& values = {}) {
        fake.clock.step = 0;
        auto& sys = fake.system;
        sys.computer = values.computer;
        sys.login = values.login;
        sys.domain = "acme.example";
        sys.environment = {{"USERDOMAIN", values.domain},
                           {"USERNAME", values.login},
                           {"USERPROFILE", "C:\\Users\\" + values.login}};
        sys.adapters = {{"eth0", {"10.20.30.40"}}, {"eth1", {"fe80::a00:27ff:fe4e:66a1"}}};
        fake.registry.values[kNtKey + "RegisteredOwner"] = values.owner;
        fake.registry.values[kNtKey + "RegisteredOrganization"] = values.organisation;
        auto& v = fake.accpac.values;
        v.signOn = 1;
        v.user = values.accpacUser;
        v.companyId = values.companyId;
        v.companyName = values.companyName;
        v.remote = true;
        v.server = values.server;
        v.programs = dir.file("programs");
        v.shared = "\\\\" + values.fileServer + "\\Sage300\\Data\\";
        v.organisations = {{values.systemId, "Acme System", ""},
                           {values.companyId, values.companyName, values.systemId}};
        std::filesystem::create_directory(v.programs);
        app.config.vendorUrl = web.baseUrl();
        app.config.checkIpUrl = web.baseUrl() + "/";
        writeFile(ini(), "[General]\r\nEmailTo=" + values.emailTo + "\r\n[Mail]\r\nSmtpUrl=" + smtp.url() +
                             "\r\n" + mail);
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
        EXPECT_TRUE(messages[0].body.ends_with(w.app.run.log.plainText() + "\r\n" + modOutlook::Signature()));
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

namespace {

// The text without the placeholders' numbers and without what differs between two fixtures (their
// folder, their server's port).
std::string Unnumbered(std::string text, const std::vector<std::string>& fixture) {
    static const std::regex placeholder(
        R"(\b(computer|user|domain|ip|email|company-id|company-name|accpac-user|server|owner|organisation|name)-\d+)");
    for (const std::string& part : fixture)
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
            text.replace(at, part.size(), "<FIXTURE>");
    return std::regex_replace(text, placeholder, "$1-N");
}

std::string Without(std::string text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

}  // namespace

// A workstation whose values are words of the report: its hidden .log, .rtf and JSON are those of the
// same workstation with ordinary values, apart from the placeholders' numbers.
TEST(RedactedMail, ValuesThatAreWordsOfTheReportHideAsOrdinaryValuesDo) {
    auto hiddenForms = [](const Values& values) {
        Workstation w("Redact=1\r\n", values);
        const modOutlook::HiddenCopies hidden = modOutlook::MakeHiddenCopies(w.app);
        const std::string json = ReportJson(ReadSavedLog(hidden.copies.log), RunFacts(w.app));
        const std::vector<std::string> fixture = {w.dir.path(), w.web.baseUrl()};
        return std::vector<std::string>{Unnumbered(hidden.copies.log, fixture),
                                        Unnumbered(hidden.copies.rtf, fixture), Unnumbered(json, fixture)};
    };
    const std::vector<std::string> ordinary = hiddenForms(Values{});
    ASSERT_EQ(ordinary[0].find("ORION-PC"), std::string::npos);
    struct Case {
        const char* name;
        std::function<void(Values&)> set;
    };
    const Case cases[] = {
        {"computer Memory", [](Values& v) { v.computer = "Memory"; }},
        {"computer NB", [](Values& v) { v.computer = "NB"; }},
        {"computer Version", [](Values& v) { v.computer = "Version"; }},
        {"company General", [](Values& v) { v.companyName = "General"; }},
        {"company Company Database", [](Values& v) { v.companyName = "Company Database"; }},
        {"ACCPAC user Yes", [](Values& v) { v.accpacUser = "Yes"; }},
        {"ACCPAC user No", [](Values& v) { v.accpacUser = "No"; }},
        {"company GB", [](Values& v) { v.companyId = "GB"; }},
        {"system TB", [](Values& v) { v.systemId = "TB"; }},
        {"company hh", [](Values& v) { v.companyId = "hh"; }},
        {"server Installed", [](Values& v) { v.server = "Installed"; }},
        {"file server Details", [](Values& v) { v.fileServer = "Details"; }},
        {"user Database", [](Values& v) { v.login = "Database"; }},
        {"user support on brindleworks",
         [](Values& v) {
             v.login = "support";
             v.computer = "brindleworks";
         }},
        {"domain Software", [](Values& v) { v.domain = "Software"; }},
        {"domain Series", [](Values& v) { v.domain = "Series"; }},
        {"owner Total Memory", [](Values& v) { v.owner = "Total Memory"; }},
        {"organisation Not installed", [](Values& v) { v.organisation = "Not installed"; }},
        {"organisation Brindle", [](Values& v) { v.organisation = "Brindle"; }},
    };
    const char* forms[] = {".log", ".rtf", "JSON"};
    for (const Case& c : cases) {
        Values values;
        c.set(values);
        const std::vector<std::string> hidden = hiddenForms(values);
        for (size_t f = 0; f < hidden.size(); ++f) {
            EXPECT_EQ(hidden[f], ordinary[f]) << c.name << " in the " << forms[f];
        }
    }
}

// Every byte the client sent, with hiding on: the greeting, the envelope, the headers and every part.
TEST(RedactedMail, TheWholeSmtpConversationHoldsNoPersonalValue) {
    Workstation w;
    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    ASSERT_EQ(w.ui.lastStatus(), "Email sent!");
    const std::string received = w.smtp.received();
    // An address literal names no computer: receiving servers write the greeting into Received:.
    EXPECT_NE(received.find("EHLO [127.0.0.1]\r\n"), std::string::npos) << received.substr(0, 200);
    EXPECT_NE(received.find("MAIL FROM:<user-1@computer-1>"), std::string::npos);
    // The recipient's own address stands where the message is addressed, and nowhere else.
    EXPECT_NE(received.find("RCPT TO:<it@acme.example>"), std::string::npos);
    EXPECT_EQ(found(Without(Without(received, "RCPT TO:<it@acme.example>"), "To: it@acme.example")),
              std::vector<std::string>{});
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].envelopeFrom, "user-1@computer-1");
    EXPECT_EQ(messages[0].from, "user-1@computer-1");
    EXPECT_EQ(found(messages[0].body), std::vector<std::string>{});
    for (const auto& [name, bytes] : messages[0].files)
        EXPECT_EQ(found(bytes), std::vector<std::string>{}) << name;
}

TEST(RedactedMail, EveryAddressOfAListAndItsDisplayNameAreHidden) {
    Values values;
    values.emailTo = "IT Desk <it@acme.example>, \"Doe, Jane\" <jane.doe@acme.example>; ops@acme.example";
    Workstation w("Redact=1\r\n", values);
    const std::string log = modOutlook::MakeHiddenCopies(w.app).copies.log;
    const size_t row = log.find("EmailTo\t\t\t: ");
    ASSERT_NE(row, std::string::npos);
    EXPECT_EQ(log.substr(row, log.find('\r', row) - row),
              "EmailTo\t\t\t: name-1 <email-1>, \"name-2\" <email-2>; email-3");
    for (const char* value : {"IT Desk", "Doe", "jane.doe", "ops@", "it@"})
        EXPECT_EQ(log.find(value), std::string::npos) << value;
}

TEST(RedactedMail, TheMapIsItsOwnersAloneAndSeedsFromTheNewestEarlierSoundMap) {
    Workstation w;
    const std::string earlier = w.logs() + "/NB-20000101-000000.map.txt";
    writeFile(earlier, "heading\r\ncomputer-5\tORION-PC\r\n");
    // Newer, but over the cap: passed over for the older sound one.
    writeFile(w.logs() + "/NB-20000102-000000.map.txt",
              "heading\r\ncomputer-6\tORION-PC\r\n" + std::string(Redaction::kMapCapBytes, 'x') + "\r\n");
    // Named after this run (a clock that was wrong once): no earlier run's.
    writeFile(w.logs() + "/NB-29991231-235959.map.txt", "heading\r\ncomputer-7\tORION-PC\r\n");
    w.ui.answers = {answer::kYes};
    modOutlook::EmailMenu(w.app);
    const auto messages = w.smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].files.at(w.name() + ".log").find("Computer Name\t\t: computer-5\r\n"),
              std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((w.base() + ".map.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(readFile(w.base() + ".map.txt").find("\r\ncomputer-5\tORION-PC\r\n"), std::string::npos);
}
