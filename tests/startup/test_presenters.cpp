// The Options and splash windows' decisions, without any window toolkit: a recording view stands in for
// the window, the settings file is real.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <map>

#include "core/settings.h"
#include "startup/options_presenter.h"
#include "startup/splash_presenter.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::readFile;
using nimbrel::test::writeFile;

namespace {

struct RecordingOptions : OptionsView {
    std::map<Setting, int> flags;
    std::string email;
    std::string status = "Ready";
    bool autoSendEnabled = true, closed = false, generalEnabled = false;
    void setToolbarImages() override {}
    void setFlag(Setting s, int v) override { flags[s] = v; }
    int flag(Setting s) override { return flags[s]; }
    void setEmailTo(const std::string& t) override { email = t; }
    std::string emailTo() override { return email; }
    void enableGeneral() override { generalEnabled = true; }
    void setAutoSendEnabled(bool e) override { autoSendEnabled = e; }
    void setStatus(const std::string& t) override { status = t; }
    void closeWindow() override { closed = true; }
};

struct Options : AppFixture {
    RecordingOptions view;
    OptionsPresenter presenter{app, view};
    Options() { primeFacts(); }
};

}  // namespace

TEST(OptionsPresenter, LoadsEveryControlFromTheFile) {
    Options o;
    writeFile(
        o.ini(),
        "[Options]\r\nLogTimers=0\r\nDisableACCPAC=1\r\n[General]\r\nSplashScreen=2\r\nDisableEmail=0\r\n"
        "EmailTo=Help <h@example.test>\r\nAutoSend=1\r\nAutoClose= 0 \r\n");
    o.presenter.Form_Load();
    EXPECT_EQ(o.view.flags, (std::map<Setting, int>{{Setting::LogTimers, 0},
                                                    {Setting::DisableACCPAC, 1},
                                                    {Setting::SplashScreen, 2},
                                                    {Setting::DisableEmail, 0},
                                                    {Setting::AutoSend, 1},
                                                    {Setting::AutoClose, 0}}));
    EXPECT_EQ(o.view.email, "Help <h@example.test>");
    EXPECT_TRUE(o.view.generalEnabled);
    EXPECT_TRUE(o.ui.boxes.empty());
}

TEST(OptionsPresenter, AValueNoCheckBoxTakesIsReportedAndTheRestStillLoads) {
    Options o;
    writeFile(
        o.ini(),
        "[Options]\r\nLogTimers=0\r\nDisableACCPAC=0\r\n[General]\r\nSplashScreen=7\r\nDisableEmail=0\r\n"
        "AutoSend=0\r\nAutoClose=1\r\n");
    o.ui.answers = {answer::kIgnore};
    o.presenter.Form_Load();
    ASSERT_EQ(o.ui.boxes.size(), 1u);
    EXPECT_NE(o.ui.boxes[0].text.find("Module/Function: Nimbrel.frmOptions.Form_Load"), std::string::npos);
    EXPECT_NE(o.ui.boxes[0].text.find("Invalid property value"), std::string::npos) << o.ui.boxes[0].text;
    EXPECT_EQ(o.view.flags.count(Setting::SplashScreen), 0u);  // the box was never given the 7
    EXPECT_EQ(o.view.flags[Setting::AutoClose], 1);
}

TEST(OptionsPresenter, SavesAllSevenAndSaysSo) {
    Options o;
    o.view.flags = {{Setting::LogTimers, 1},    {Setting::DisableACCPAC, 0}, {Setting::SplashScreen, 0},
                    {Setting::DisableEmail, 1}, {Setting::AutoSend, 0},      {Setting::AutoClose, 1}};
    o.view.email = "desk@example.test";
    o.presenter.Toolbar_ButtonClick("Save");
    EXPECT_EQ(o.view.status, "Options saved!");
    for (const auto& s : SettingsTable()) {
        const std::string expected =
            s.id == Setting::EmailTo ? "desk@example.test" : std::to_string(o.view.flags[s.id]);
        EXPECT_EQ(modINI::Read(o.app, s.id), expected) << s.key;
    }
    EXPECT_FALSE(o.view.closed);
    o.presenter.Toolbar_ButtonClick("Close");
    EXPECT_TRUE(o.view.closed);
}

#ifndef _WIN32  // the reasons in the Linux file system's words
TEST(OptionsPresenter, AFailedWriteIsReportedAndNotCalledSaved) {
    for (const bool readOnly : {false, true}) {
        Options o;
        if (readOnly) {
            writeFile(o.ini(), "[Options]\r\nLogTimers=1\r\n");
            std::filesystem::permissions(o.ini(), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
        } else {
            std::filesystem::create_directory(o.ini());  // a folder where the file should be
        }
        o.ui.fallback = answer::kIgnore;
        o.presenter.SaveMe();
        EXPECT_EQ(o.view.status, "Options NOT saved!") << readOnly;
        ASSERT_FALSE(o.ui.boxes.empty());
        EXPECT_NE(o.ui.boxes[0].text.find("Module/Function: Nimbrel.frmOptions.SaveMe"), std::string::npos);
        // The file and the reason are named (root opens a read-only file, and is refused by its mark).
        const std::string why = !readOnly          ? "Is a directory"
                                : ::geteuid() == 0 ? "it is marked read-only"
                                                   : "Permission denied";
        EXPECT_NE(o.ui.boxes[0].text.find(" could not be written to " + o.ini() + " (" + why + ")"),
                  std::string::npos)
            << o.ui.boxes[0].text;
        if (readOnly) {
            EXPECT_EQ(readFile(o.ini()), "[Options]\r\nLogTimers=1\r\n");  // left as it was
        }
    }
}
#endif

TEST(OptionsPresenter, AutoSendWaitsOnEmail) {
    // Disable Email's box: unchecked, checked, greyed (which is not checked).
    for (const auto& [disableEmail, autoSend] : {std::pair{0, true}, {1, false}, {2, true}}) {
        Options o;
        o.view.flags[Setting::DisableEmail] = disableEmail;
        o.presenter.chkEmail_Click();
        EXPECT_EQ(o.view.autoSendEnabled, autoSend) << disableEmail;
    }
}

TEST(OptionsPresenter, AClickChecksAnUncheckedOrGreyBoxAndClearsACheckedOne) {
    struct Case {
        int before, after;
        bool checkedAfter;
    };
    for (const Case c : {Case{0, 1, true}, Case{1, 0, false}, Case{2, 1, true}}) {
        EXPECT_EQ(OptionsPresenter::CheckBoxClicked(c.before), c.after) << c.before;
        EXPECT_EQ(OptionsPresenter::IsChecked(c.after), c.checkedAfter) << c.before;
    }
    EXPECT_FALSE(OptionsPresenter::IsChecked(2));  // grey is shown, not counted
    // No click makes grey: from any value, two clicks come back to a checked or unchecked box.
    for (int v : {0, 1, 2})
        EXPECT_NE(OptionsPresenter::CheckBoxClicked(OptionsPresenter::CheckBoxClicked(v)), 2) << v;
}

namespace {
struct RecordingSplash : SplashView {
    std::string loaded, version;
    bool invalid = false, shown = false, fitted = false, closed = false;
    int timer = 0;
    bool loadPicture(const std::string& path) override {
        if (invalid) return false;
        loaded = path;
        return true;
    }
    void showPicture() override { shown = true; }
    void fitToPicture() override { fitted = true; }
    void setVersionText(const std::string& t) override { version = t; }
    void startTimer() override { timer = SplashPresenter::kIntervalMs; }
    void stopTimer() override { timer = 0; }
    void closeWindow() override { closed = true; }
};
}  // namespace

TEST(SplashPresenter, BannerBesideTheProgramReplacesTheBuiltInOne) {
    AppFixture f;
    f.primeFacts();
    RecordingSplash view;
    SplashPresenter splash(f.app, view);
    splash.Form_Load();
    EXPECT_EQ(view.loaded, "");  // none there: the built-in banner stays
    EXPECT_EQ(view.version, "Version " + App::fullVersion());
    EXPECT_TRUE(view.shown && view.fitted);

    writeFile(f.dir.file("banner.jpg"), "not really a picture");
    view.invalid = true;
    f.ui.answers = {answer::kIgnore};
    splash.Form_Load();
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Nimbrel.frmSplash.Form_Load"), std::string::npos);
    EXPECT_NE(f.ui.boxes[0].text.find("Invalid picture"), std::string::npos);
    EXPECT_EQ(view.version, "Version " + App::fullVersion());  // Ignore goes on
}

TEST(SplashPresenter, FiveSecondsOrACharacterKey) {
    AppFixture f;
    RecordingSplash view;
    SplashPresenter splash(f.app, view);
    splash.Shown();
    EXPECT_EQ(view.timer, 5000);
    EXPECT_FALSE(splash.KeyPress(false));  // Shift, arrows, function keys
    EXPECT_FALSE(view.closed);
    EXPECT_TRUE(splash.KeyPress(true));
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(view.timer, 0);
}
