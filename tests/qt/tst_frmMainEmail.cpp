// The main window's Email item against a real SMTP server: the question, the status bar while and after it
// sends, and the window staying alive meanwhile.
#include <QAction>
#include <QElapsedTimer>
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
using Stall = nimbrel::test::SmtpServer::Stall;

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
        // Timer events served during the send show the window was pumped; the items are greyed meanwhile,
        // also after the main window is activated again (as when a box closes during the send).
        int ticks = 0, ticksWhileSending = 0;
        bool greyedWhileSending = true, activated = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (!f.app.email.sending) return;
            ++ticksWhileSending;
            if (!activated) {
                QEvent activate(QEvent::WindowActivate);
                QCoreApplication::sendEvent(f.mainWindow(), &activate);
                activated = true;
                return;
            }
            for (const char* item : {"mnuEmail", "mnuEmailPreview"})
                if (f.mainWindow()->findChild<QAction*>(item)->isEnabled()) greyedWhileSending = false;
        });
        timer.start();
        f.mainWindow()->findChild<QAction*>("mnuEmail")->trigger();
        QVERIFY(ticks > 5);
        QVERIFY(ticksWhileSending > 3);
        QVERIFY(greyedWhileSending);
        QCOMPARE(f.mainWindow()->status(),
                 QString("Email NOT sent! The mail server did not answer in time."));
    }

    // A server that takes the message and never answers its end: the window keeps serving events while the
    // client waits for that answer, and the send ends at its own deadline.
    void aServerStalledAfterTheMessageLeavesTheWindowServingEvents() {
        SmtpServer server(SmtpServer::Options{.stall = Stall::Dot, .holdSeconds = 20});
        GuiFixture f;
        f.writeSettings({{"Mail", "SmtpUrl", server.url()}});
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.app.run.processingDone, 20000);
        f.answers = {answer::kYes};
        // A zero timer runs on every turn of the event loop: the gaps between its runs are the stretches
        // the window served no events.
        int turnsWhileStalled = 0;
        qint64 last = -1, longestGap = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (!f.app.email.sending) return;
            const qint64 now = clock.elapsed();
            if (last >= 0) longestGap = std::max(longestGap, now - last);
            last = now;
            turnsWhileStalled += server.stalled();
        });
        turn.start();
        f.mainWindow()->findChild<QAction*>("mnuEmail")->trigger();
        const qint64 took = clock.elapsed();
        if (last >= 0) longestGap = std::max(longestGap, took - last);  // up to the end of the send
        qInfo("stalled send: %lld ms in all, the longest stretch without serving events %lld ms", took,
              longestGap);
        QVERIFY(turnsWhileStalled > 2);
        QVERIFY(server.clientHungUp());
        QCOMPARE(f.mainWindow()->status(),
                 QString("Email NOT sent! The mail server did not answer in time."));
    }
};

QTEST_MAIN(TestMainEmail)
#include "tst_frmMainEmail.moc"
