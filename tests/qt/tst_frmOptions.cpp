// The Options window against the real settings file: loading, the e-mail rule, saving all seven values,
// Close without saving, and failures going to the error reporter.
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include "core/registry_readers.h"
#include "core/settings.h"
#include "qt/frmOptions.h"
#include "startup/startup.h"
#include "support/qt/gui_fixture.h"

using nimbrel::frmOptions;
using nimbrel::SettingCheckBox;
using nimbrel::test::GuiFixture;

namespace {

std::string fileText(const GuiFixture& f) { return nimbrel::test::readFile(f.ini()); }

// The value of key in the settings file, as stored (untrimmed).
std::string stored(const GuiFixture& f, const std::string& key) {
    const std::string text = fileText(f);
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "<missing>";
    const size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\r', start) - start);
}

void click(frmOptions& w, const char* key) { w.findChild<QAction*>(QString("Toolbar") + key)->trigger(); }

}  // namespace

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void showsTheStoredValues() {
        GuiFixture f;
        f.prime();
        f.writeSettings({{"Options", "DisableACCPAC", "1"},
                         {"Options", "LogTimers", "0"},
                         {"General", "SplashScreen", "2"},
                         {"General", "DisableEmail", "0"},
                         {"General", "AutoSend", "1"},
                         {"General", "AutoClose", " 0 "},
                         {"General", "EmailTo", "Help Desk <help@example.test>"}});
        frmOptions w(f.app);
        QCOMPARE(w.windowTitle(), QString("Options"));
        QCOMPARE(w.chkACCPAC->checkState(), Qt::Checked);
        QCOMPARE(w.chkLogTimers->checkState(), Qt::Unchecked);
        QCOMPARE(w.chkSplash->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w.chkEmail->checkState(), Qt::Unchecked);
        QCOMPARE(w.chkAutoSend->checkState(), Qt::Checked);
        QCOMPARE(w.chkAutoClose->checkState(), Qt::Unchecked);
        QCOMPARE(w.txtEmail->text(), QString("Help Desk <help@example.test>"));
        QCOMPARE(w.status(), QString("Ready"));
        QVERIFY(f.boxes.empty());
    }

    void captionsAndTooltips() {
        GuiFixture f;
        f.prime();
        frmOptions w(f.app);
        QCOMPARE(w.chkACCPAC->text(), QString("Disable &ACCPAC checks?"));
        QCOMPARE(w.chkLogTimers->text(), QString("&Log Timers?"));
        QCOMPARE(w.chkSplash->text(), QString("Show &Splash Screen?"));
        QCOMPARE(w.chkEmail->text(), QString("Disable &Email?"));
        QCOMPARE(w.chkAutoSend->text(), QString("Au&toSend?"));
        QCOMPARE(w.chkAutoClose->text(), QString("Auto&Close?"));
        QCOMPARE(w.lblEmail->text(), QString("S&upport Email:"));
        QCOMPARE(w.lblEmail->buddy(), w.txtEmail);
        QCOMPARE(w.chkAutoSend->toolTip(),
                 QString("Automatically send the output logs when the analysis completes"));
        QCOMPARE(w.chkAutoClose->toolTip(),
                 QString("Automatically close the utility when analysis completes"));
        QStringList buttons;
        for (QAction* a : w.Toolbar->actions()) {
            buttons << a->text();
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(buttons, QStringList({"Save", "Close"}));
    }

    void aValueThatIsNoWholeNumberIsReportedAndSkipped_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "yes";
        QTest::newRow("out of range") << "7";
        QTest::newRow("negative") << "-1";
    }
    void aValueThatIsNoWholeNumberIsReportedAndSkipped() {
        QFETCH(QString, value);
        GuiFixture f;
        f.prime();
        f.writeSettings({{"Options", "LogTimers", value.toStdString()}, {"General", "AutoClose", "1"}});
        frmOptions w(f.app);
        QCOMPARE(f.failuresOf("frmOptions.Form_Load"), 1);
        QCOMPARE(f.boxes.front().buttons, nimbrel::Buttons::AbortRetryIgnore);
        // Ignore: that box stays as designed and the load goes on.
        QCOMPARE(w.chkLogTimers->checkState(), Qt::Unchecked);
        QCOMPARE(w.chkAutoClose->checkState(), Qt::Checked);
    }

    void disableEmailGreysAutoSendAtOnce() {
        GuiFixture f;
        f.prime();
        f.writeSettings({{"General", "DisableEmail", "0"}, {"General", "AutoSend", "1"}});
        frmOptions w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.chkAutoSend->isEnabled());

        QTest::mouseClick(w.chkEmail, Qt::LeftButton, {}, w.chkEmail->rect().center());
        QCOMPARE(w.chkEmail->checkState(), Qt::Checked);
        QVERIFY(!w.chkAutoSend->isEnabled());
        QCOMPARE(w.chkAutoSend->checkState(), Qt::Checked);  // kept, only greyed

        QTest::mouseClick(w.chkEmail, Qt::LeftButton, {}, w.chkEmail->rect().center());
        QVERIFY(w.chkAutoSend->isEnabled());
    }

    void reopenedAfterSavingWithEmailDisabledAutoSendIsGreyed() {
        GuiFixture f;
        f.prime();
        {
            frmOptions w(f.app);
            w.chkEmail->setCheckState(Qt::Checked);
            click(w, "Save");
        }
        frmOptions again(f.app);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.chkEmail->checkState(), Qt::Checked);
        QVERIFY(!again.chkAutoSend->isEnabled());
    }

    void saveWritesAllSevenValues() {
        GuiFixture f;
        f.prime();
        frmOptions w(f.app);
        w.show();
        w.chkACCPAC->setCheckState(Qt::Checked);
        w.chkLogTimers->setCheckState(Qt::Unchecked);
        w.chkSplash->setValue(2);
        w.chkEmail->setCheckState(Qt::Checked);
        w.chkAutoSend->setCheckState(Qt::Checked);
        w.chkAutoClose->setCheckState(Qt::Unchecked);
        w.txtEmail->setText("  me@example.test  ");
        click(w, "Save");

        QCOMPARE(w.status(), QString("Options saved!"));
        QVERIFY(w.isVisible());  // the window stays open
        QCOMPARE(stored(f, "DisableACCPAC"), std::string("1"));
        QCOMPARE(stored(f, "LogTimers"), std::string("0"));
        QCOMPARE(stored(f, "SplashScreen"), std::string("2"));
        QCOMPARE(stored(f, "DisableEmail"), std::string("1"));
        QCOMPARE(stored(f, "AutoSend"), std::string("1"));
        QCOMPARE(stored(f, "AutoClose"), std::string("0"));
        // Kept exactly as typed, spaces and all.
        QCOMPARE(stored(f, "EmailTo"), std::string("  me@example.test  "));
        // Each value in its own section.
        const std::string text = fileText(f);
        QVERIFY(text.find("DisableACCPAC=1") > text.find("[Options]"));
        QVERIFY(text.find("DisableACCPAC=1") < text.find("[General]"));
        QVERIFY(text.find("AutoSend=1") > text.find("[General]"));
        QVERIFY(f.boxes.empty());
    }

    void ctrlSSavesAndEscapeClosesFromTheKeyboard() {
        GuiFixture f;
        f.prime();
        frmOptions w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* save = w.findChild<QAction*>("ToolbarSave");
        // The keys and the tool tip are the presenter's.
        QVERIFY(save->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_S)));
        QCOMPARE(save->toolTip(), QString("Save (Ctrl+S, Enter)"));
        w.txtEmail->setText("keys@example.test");
        QTest::keyClick(w.txtEmail, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.status(), QString("Options saved!"));
        QCOMPARE(stored(f, "EmailTo"), std::string("keys@example.test"));
        QTest::keyClick(w.txtEmail, Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
    }

    void saveThenLoadRoundTrips() {
        GuiFixture f;
        f.prime();
        {
            frmOptions w(f.app);
            w.chkLogTimers->setCheckState(Qt::Unchecked);
            w.chkAutoClose->setCheckState(Qt::Checked);
            w.txtEmail->setText("Support <s@example.test>");
            click(w, "Save");
        }
        frmOptions again(f.app);
        QCOMPARE(again.chkLogTimers->checkState(), Qt::Unchecked);
        QCOMPARE(again.chkAutoClose->checkState(), Qt::Checked);
        QCOMPARE(again.txtEmail->text(), QString("Support <s@example.test>"));
        QCOMPARE(nimbrel::modINI::INIRead(f.app, "General", "AutoClose", f.ini()), std::string("1"));
    }

    void closeLeavesTheFileUnchanged() {
        GuiFixture f;
        f.prime();
        const std::string before = fileText(f);
        frmOptions w(f.app);
        w.show();
        w.chkACCPAC->setCheckState(Qt::Checked);
        w.txtEmail->setText("changed@example.test");
        click(w, "Close");
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(fileText(f), before);
    }

    void aSaveThatCannotWriteIsReportedNotClaimed() {
        GuiFixture f;
        f.prime();
        frmOptions w(f.app);
        // The settings file's folder is gone: every write fails.
        f.app.facts.settingsPath = f.dir.file("gone/Nimbrel.ini");
        click(w, "Save");
        // Seven settings fail the same way in a row: asked once, the six repeats counted in the record.
        QCOMPARE(f.failuresOf("frmOptions.SaveMe"), 1);
        std::string records;
        for (const auto& name : nimbrel::test::listNames(f.logs()))
            if (name.find("ErrorLog") != std::string::npos)
                records += nimbrel::test::readFile(f.logs() + "/" + name);
        QVERIFY(records.find("Repeated:          6 more times in a row") != std::string::npos);
        QCOMPARE(w.status(), QString("Options NOT saved!"));
    }

    void aClickOnAGreyedBoxChecksIt() {
        GuiFixture f;
        f.prime();
        f.writeSettings({{"General", "SplashScreen", "2"}});
        frmOptions w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.chkSplash, Qt::LeftButton, {}, w.chkSplash->rect().center());
        QCOMPARE(w.chkSplash->value(), 1);
        QTest::mouseClick(w.chkSplash, Qt::LeftButton, {}, w.chkSplash->rect().center());
        QCOMPARE(w.chkSplash->value(), 0);
        // Clicks only check and uncheck.
        QTest::mouseClick(w.chkSplash, Qt::LeftButton, {}, w.chkSplash->rect().center());
        QCOMPARE(w.chkSplash->value(), 1);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_frmOptions.moc"
