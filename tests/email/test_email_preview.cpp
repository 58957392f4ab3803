// The Email Preview's decisions without a mail program: what it offers, and which file it shows.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/log_files.h"
#include "email/email.h"
#include "email/email_preview.h"
#include "startup/startup.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

namespace {

// A workstation as the Windows program sees one: Outlook unless a server is named.
struct Preview : AppFixture {
    explicit Preview(const std::string& mail = "") {
        writeFile(ini(), "[General]\r\n" + mail);
        fake.mail.outlookUnlessNamed = true;
        modStartup::Main(app);
        ui.statuses.clear();
    }
};

}  // namespace

// Which mail program the preview finds, and what it then offers.
TEST(EmailPreviewMailProgram, SendOnlyWithOneAndOtherwiseTheWayToSetOneUp) {
    struct Case {
        const char* name;
        const char* mail;  // more of the settings file
        const char* outlookRow;
        bool canSend;
    } cases[] = {
        {"NoOutlookNoServer", "", "Not installed", false},
        {"OutlookFound", "", "16.0", true},
        {"BeforeAnyRun", "", "", true},
        {"ServerNamed", "[Mail]\r\nSmtpUrl=smtp://127.0.0.1:9\r\n", "Not installed", true},
    };
    for (const Case& c : cases) {
        Preview f(c.mail);
        f.app.probes.office.outlook = c.outlookRow;
        EmailPreviewPresenter p(f.app);
        EXPECT_EQ(p.canSend(), c.canSend) << c.name;
        EXPECT_EQ(p.noMailNote().empty(), c.canSend) << c.name;
        if (!c.canSend) {
            EXPECT_EQ(
                p.noMailNote(),
                "No mail program is set up, so this message cannot be sent from here. To set one up, install "
                "Outlook, or name an SMTP server as SmtpUrl in the [Mail] section of Nimbrel.ini. Meanwhile "
                "you can attach the log files to a message of your own.");
            // Send does nothing at all: no question, no status, no send.
            EXPECT_FALSE(p.send());
            EXPECT_TRUE(f.ui.boxes.empty());
            EXPECT_TRUE(f.ui.statuses.empty());
            EXPECT_EQ(f.fake.mail.sends, 0);
        }
    }
}

TEST(EmailPreviewMailProgram, ShowsTheSavedLogOrBeforeAnyTheLogsFolder) {
    Preview f;
    f.app.probes.office.outlook = "Not installed";
    {
        EmailPreviewPresenter p(f.app);
        ASSERT_TRUE(f.app.run.logStamp.empty());
        EXPECT_TRUE(p.showLogFiles());
        EXPECT_EQ(f.fake.fs.shownInFileManager, std::vector<std::string>{f.app.facts.logsFolder});
    }
    f.app.run.logStamp = "20261224-093015";
    writeFile(f.logs() + "/NB-20261224-093015.log", "log");
    writeFile(f.logs() + "/NB-20261224-093015.rtf", "{\\rtf1}");
    EmailPreviewPresenter p(f.app);
    f.fake.fs.shownInFileManager.clear();
    EXPECT_TRUE(p.showLogFiles());
    EXPECT_EQ(f.fake.fs.shownInFileManager,
              std::vector<std::string>{SavedLogBasePath(f.app, "20261224-093015") + ".log"});
    EXPECT_TRUE(p.showFilesProblem().empty());
    f.fake.fs.fileManagerOpens = false;
    EXPECT_FALSE(p.showLogFiles());
    EXPECT_EQ(p.showFilesProblem(),
              "No file manager could be opened. The log files are in " + f.logs() + ".");
}
