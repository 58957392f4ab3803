// A run in a program folder that cannot be written: the status bar says that no log was saved and why,
// and File, Email sends no files of an earlier run as if they were this one's.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "mainwindow/main_presenter.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"
#include "support/smtp_server.h"

namespace nimbrel {
namespace {

using test::readFile;
using test::SmtpServer;
using test::writeFile;

// The Logs folder made read-only: a read-only mount where the test may mount (as root, who writes
// through permission bits), its permission bits otherwise. Undone on the way out.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        if (geteuid() == 0) {
            // The folder's files stay beneath the mount, as a read-only medium would hold them.
            mounted_ =
                ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            ::chmod(path_.c_str(), 0555);
        }
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        ::chmod(path_.c_str(), 0755);
    }
    // False when neither way made the folder read-only (root without the right to mount).
    bool readOnly() const {
        const std::string probe = path_ + "/probe";
        FILE* f = std::fopen(probe.c_str(), "w");
        if (!f) return true;
        std::fclose(f);
        std::filesystem::remove(probe);
        return false;
    }

private:
    std::string path_;
    bool mounted_ = false;
};

struct Workstation : test::AppFixture {
    SmtpServer server;
    Workstation() {
        writeFile(ini(), "[General]\r\nAutoSend=0\r\n[Mail]\r\nSmtpUrl=" + server.url() + "\r\n");
        fake.clock.step = 0;  // every run saves under the same stamp
        modStartup::Main(app);
    }
};

TEST(UnwritableFolder, TheStatusSaysTheLogWasNotSavedAndEmailSendsNoEarlierFiles) {
    Workstation w;
    // A first run that saved its pair.
    w.controller.Form_Activate();
    ASSERT_TRUE(w.app.run.logSaved);
    EXPECT_EQ(w.ui.lastStatus(), "Ready");
    const std::string earlier = w.logs() + "/NB-" + w.app.run.logStamp + ".log";
    const std::string earlierText = readFile(earlier);

    // The folder becomes read-only; the next run cannot save, in the very same second (under the
    // second's next name: the earlier pair is never replaced).
    ReadOnlyFolder readOnly(w.logs());
    if (!readOnly.readOnly()) GTEST_SKIP() << "no way to make a folder read-only here";
    w.fake.system.computer = "SECONDPC";  // this run's log differs from the first one's
    w.ui.boxes.clear();
    w.controller.mnuRefresh_Click();
    EXPECT_FALSE(w.app.run.logSaved);
    EXPECT_FALSE(w.ui.boxes.empty());
    const std::string status = w.ui.lastStatus();
    const std::string next = w.logs() + "/NB-20261224-093015_002.log";
    EXPECT_EQ(status.rfind("Log NOT saved! Cannot write " + next, 0), 0u) << status;
    EXPECT_EQ(readFile(earlier), earlierText);  // the earlier run's file is untouched

    // File, Email: this run's log in the body, and not the earlier run's files as its attachments.
    w.ui.answers = {answer::kYes};
    w.controller.mnuEmail_Click();
    const auto messages = w.server.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].files.empty());
    EXPECT_NE(messages[0].body.find("SECONDPC"), std::string::npos);
    EXPECT_EQ(messages[0].subject, "Brindle Works Nimbrel Log - ");
    EXPECT_EQ(w.ui.lastStatus(), "Email sent without the log files: the log was not saved.");
}

}  // namespace
}  // namespace nimbrel
