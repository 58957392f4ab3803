// The main window's Email item against a real SMTP server: the question, the status bar while and after it
// sends, and the window staying alive meanwhile.
#include <QAction>
#include <QTest>
#include <QTimer>

#include "core/app.h"
#include "qt/frmMain.h"
#include "support/http_server.h"
#include "support/qt/gui_fixture.h"
#include "support/smtp_server.h"

using namespace nimbrel;
using nimbrel::test::GuiFixture;
using nimbrel::test::SmtpServer;

class TestMainEmail : public QObject {
    Q_OBJECT

private slots:
    void emailItemSendsTheSavedLog() {
        SmtpServer server;
        GuiFixture f;
        f.writeSettings({{"Mail", "SmtpUrl", server.url()}});
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.app.run.processingDone, 20000);
        QVERIFY(f.app.run.logSaved);
        f.answers = {answer::kYes};
        f.mainWindow()->findChild<QAction*>("mnuEmail")->trigger();
        QCOMPARE(f.boxes.size(), size_t(1));
        QVERIFY(f.boxes[0].text.starts_with("WARNING: Your Nimbrel log will be emailed to "));
        QCOMPARE(f.mainWindow()->status(), QString("Email sent!"));
        auto messages = server.messages();
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].files.size(), size_t(2));
        QVERIFY(f.mainWindow()->findChild<QAction*>("mnuEmail")->isEnabled());
    }

    void aSilentServerLeavesTheWindowAliveAndSaysNotSent() {
        test::SilentServer silent;
        GuiFixture f;
        f.writeSettings({{"Mail", "SmtpUrl", "smtp://127.0.0.1:" + std::to_string(silent.port())}});
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.app.run.processingDone, 20000);
        f.answers = {answer::kYes};
        // Timer events served during the send show the window was pumped; the item is greyed meanwhile.
        int ticks = 0;
        bool greyedWhileSending = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (f.app.email.sending)
                greyedWhileSending = !f.mainWindow()->findChild<QAction*>("mnuEmail")->isEnabled();
        });
        timer.start();
        f.mainWindow()->findChild<QAction*>("mnuEmail")->trigger();
        QVERIFY(ticks > 5);
        QVERIFY(greyedWhileSending);
        QCOMPARE(f.mainWindow()->status(),
                 QString("Email NOT sent! The mail server did not answer in time."));
    }
};

QTEST_MAIN(TestMainEmail)
#include "tst_frmMainEmail.moc"
