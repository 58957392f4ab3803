// The tray icon control: stored tooltip and icon, showing and hiding, balloons, the five events, and
// hiding a window into the tray and back. Most cases use a recording notification area; the last ones
// use the real QSystemTrayIcon-based area.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "qt/frmNotifyIcon.h"
#include "qt/support/notification_area_qt.h"

using nimbrel::frmNotifyIcon;
using nimbrel::NotificationArea;
using nimbrel::SystemTrayArea;
using Notice = NotificationArea::Notice;

namespace {

struct Call {
    QString what;
    QString tip;
    qint64 icon = 0;
    QString title, text;
    int balloonIcon = -1;
    qint64 userIcon = 0;
};

class RecordingArea : public NotificationArea {
public:
    explicit RecordingArea(std::vector<Call>& calls) : calls_(calls) {}
    bool available() const override { return true; }
    void add(const QIcon& icon, const QString& tip) override { record("add", tip, icon); }
    void modify(const QIcon& icon, const QString& tip) override { record("modify", tip, icon); }
    void remove() override { record("remove"); }
    void showBalloon(const QString& title, const QString& text, int balloonIcon,
                     const QIcon& userIcon) override {
        Call& c = record("balloon");
        c.title = title;
        c.text = text;
        c.balloonIcon = balloonIcon;
        c.userIcon = userIcon.isNull() ? 0 : userIcon.cacheKey();
    }
    void hideBalloon() override { record("hideBalloon"); }
    void fire(Notice n) { raise(n); }

private:
    Call& record(const QString& what, const QString& tip = {}, const QIcon& icon = {}) {
        Call c;
        c.what = what;
        c.tip = tip;
        c.icon = icon.isNull() ? 0 : icon.cacheKey();
        calls_.push_back(c);
        return calls_.back();
    }
    std::vector<Call>& calls_;
};

QIcon colourIcon(Qt::GlobalColor c) {
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

}  // namespace

class TestNotifyIcon : public QObject {
    Q_OBJECT

    std::vector<Call> calls;
    RecordingArea* area = nullptr;
    std::unique_ptr<frmNotifyIcon> control;

private slots:
    void init() {
        calls.clear();
        auto a = std::make_unique<RecordingArea>(calls);
        area = a.get();
        control = std::make_unique<frmNotifyIcon>(nullptr, std::move(a));
    }
    void cleanup() { control.reset(); }

    void toolTipIsCutTo127Characters_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stored");
        QTest::newRow("150 characters") << 150 << 127;
        QTest::newRow("exactly 127") << 127 << 127;
        QTest::newRow("128") << 128 << 127;
        QTest::newRow("short") << 12 << 12;
        QTest::newRow("empty") << 0 << 0;
    }
    void toolTipIsCutTo127Characters() {
        QFETCH(int, length);
        QFETCH(int, stored);
        QString tip;
        for (int i = 0; i < length; ++i) tip += QChar('a' + i % 26);
        control->setToolTip(tip);
        QCOMPARE(control->ToolTip(), tip.left(stored));
        control->Show();
        QCOMPARE(calls.back().what, QString("add"));
        QCOMPARE(calls.back().tip, tip.left(stored));
    }

    void aCutNeverSplitsACharacterPair() {
        // 126 letters and then a character outside the basic plane (two UTF-16 units).
        const QString tip = QString(126, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
        control->setToolTip(tip);
        QCOMPARE(control->ToolTip(), QString(126, 'x'));
    }

    void iconAndToolTipWhileHiddenAreOnlyStored() {
        const QIcon red = colourIcon(Qt::red);
        control->setIcon(red);
        control->setToolTip("Nimbrel - 2026.1.0.4");
        QVERIFY(calls.empty());
        QVERIFY(!control->Shown());

        control->Show();
        QVERIFY(control->Shown());
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].what, QString("add"));
        QCOMPARE(calls[0].tip, QString("Nimbrel - 2026.1.0.4"));
        QCOMPARE(calls[0].icon, red.cacheKey());

        control->setToolTip("changed");
        QCOMPARE(calls.back().what, QString("modify"));
        QCOMPARE(calls.back().tip, QString("changed"));
    }

    void hideRemovesTheIconOnce() {
        control->Hide();
        QVERIFY(calls.empty());
        control->Show();
        control->Hide();
        control->Hide();
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls.back().what, QString("remove"));
        QVERIFY(!control->Shown());
    }

    void destroyingTheControlRemovesTheIcon() {
        control->Show();
        control.reset();
        QCOMPARE(calls.back().what, QString("remove"));
    }

    void balloonWhileHiddenShowsNothingButSucceeds() {
        QVERIFY(control->BalloonShow("Title", "Text"));
        QVERIFY(calls.empty());
    }

    void balloonTextsAreCut() {
        control->Show();
        QVERIFY(control->BalloonShow(QString(80, 't'), QString(300, 'b'), frmNotifyIcon::Warning));
        const Call& c = calls.back();
        QCOMPARE(c.what, QString("balloon"));
        QCOMPARE(c.title, QString(63, 't'));
        QCOMPARE(c.text, QString(255, 'b'));
        QCOMPARE(c.balloonIcon, int(frmNotifyIcon::Warning));
        QCOMPARE(c.userIcon, qint64(0));
    }

    void userIconGoesOnlyIntoTheBalloon() {
        const QIcon trayIcon = colourIcon(Qt::blue), user = colourIcon(Qt::green);
        control->setIcon(trayIcon);
        control->Show();
        control->BalloonShow("Done", "The log was saved", frmNotifyIcon::User, user);
        QCOMPARE(calls.back().userIcon, user.cacheKey());
        QCOMPARE(control->Icon().cacheKey(), trayIcon.cacheKey());
        control->setToolTip("next");
        QCOMPARE(calls.back().icon, trayIcon.cacheKey());
    }

    void eachNotificationRaisesItsEvent_data() {
        QTest::addColumn<int>("notice");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("activate") << int(Notice::Activate) << QByteArray(SIGNAL(Activate()));
        QTest::newRow("balloon click") << int(Notice::BalloonClick) << QByteArray(SIGNAL(BalloonClick()));
        QTest::newRow("balloon dismissed")
            << int(Notice::BalloonDismissed) << QByteArray(SIGNAL(BalloonDismissed()));
        QTest::newRow("click") << int(Notice::Click) << QByteArray(SIGNAL(Click()));
        QTest::newRow("context menu") << int(Notice::ContextMenu) << QByteArray(SIGNAL(ContextMenu()));
    }
    void eachNotificationRaisesItsEvent() {
        QFETCH(int, notice);
        QFETCH(QByteArray, signal);
        const char* all[] = {SIGNAL(Activate()), SIGNAL(BalloonClick()), SIGNAL(BalloonDismissed()),
                             SIGNAL(Click()), SIGNAL(ContextMenu())};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const char* s : all) spies.push_back(std::make_unique<QSignalSpy>(control.get(), s));
        area->fire(Notice(notice));
        for (size_t i = 0; i < spies.size(); ++i) QCOMPARE(spies[i]->count(), signal == all[i] ? 1 : 0);
    }

    void restoreWithoutMinimizeDoesNothing() {
        QWidget form;
        form.show();
        control->Show();
        calls.clear();
        control->Restore(true);
        QVERIFY(calls.empty());
        QVERIFY(control->Shown());
        QVERIFY(form.isVisible());
    }

    void minimizeToTrayHidesTheFormAndRestoreBringsItBack() {
        QWidget form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setWindowState(Qt::WindowMinimized);
        control->MinimizeToTray(&form);
        QVERIFY(control->Shown());
        QVERIFY(!form.isVisible());

        control->Restore(true);
        QVERIFY(!control->Shown());
        QCOMPARE(calls.back().what, QString("remove"));
        QVERIFY(form.isVisible());
        QVERIFY(!(form.windowState() & Qt::WindowMinimized));

        // The form is forgotten: a second Restore does nothing.
        calls.clear();
        control->Show();
        control->Restore(true);
        QCOMPARE(calls.size(), size_t(1));
        QVERIFY(control->Shown());
    }

    void restoreKeepsTheIconWhenAsked() {
        QWidget form;
        form.show();
        control->MinimizeToTray(&form);
        control->Restore(false);
        QVERIFY(control->Shown());
        QVERIFY(form.isVisible());
    }

    // The real area on QSystemTrayIcon.
    void trayActivationReasonsBecomeNotices_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("notice");  // -1: none
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << int(Notice::Activate);
        QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger) << int(Notice::Click);
        QTest::newRow("context") << int(QSystemTrayIcon::Context) << int(Notice::ContextMenu);
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << -1;
    }
    void trayActivationReasonsBecomeNotices() {
        QFETCH(int, reason);
        QFETCH(int, notice);
        SystemTrayArea tray;
        std::vector<Notice> seen;
        tray.notify = [&](Notice n) { seen.push_back(n); };
        emit tray.tray().activated(QSystemTrayIcon::ActivationReason(reason));
        if (notice < 0) {
            QVERIFY(seen.empty());
        } else {
            QCOMPARE(seen.size(), size_t(1));
            QCOMPARE(int(seen[0]), notice);
        }
    }

    void balloonClickedOrTimedOut() {
        SystemTrayArea tray(30);
        std::vector<Notice> seen;
        tray.notify = [&](Notice n) { seen.push_back(n); };

        tray.showBalloon("Title", "Text", 1, QIcon());
        emit tray.tray().messageClicked();
        QCOMPARE(seen, std::vector<Notice>{Notice::BalloonClick});

        // A balloon left alone is dismissed when its time runs out.
        seen.clear();
        tray.showBalloon("Title", "Text", 1, QIcon());
        QTRY_COMPARE(seen, std::vector<Notice>{Notice::BalloonDismissed});

        // One hidden by the program is neither: a later balloon with a longer time, on another area,
        // runs out after this one would have.
        seen.clear();
        tray.showBalloon("Title", "Text", 1, QIcon());
        tray.hideBalloon();
        SystemTrayArea later(60);
        bool laterDismissed = false;
        later.notify = [&](Notice n) { laterDismissed = n == Notice::BalloonDismissed; };
        later.showBalloon("Later", "Text", 1, QIcon());
        QTRY_VERIFY(laterDismissed);
        QVERIFY(seen.empty());
    }

    void withoutATrayShowDoesNothingVisible() {
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this desktop has a notification area");
        auto owned = std::make_unique<SystemTrayArea>();
        SystemTrayArea* tray = owned.get();
        frmNotifyIcon real(nullptr, std::move(owned));
        real.setToolTip("Nimbrel");
        real.Show();
        QVERIFY(real.Shown());
        QVERIFY(!tray->tray().isVisible());
        QCOMPARE(tray->tray().toolTip(), QString("Nimbrel"));
        real.Hide();
        QVERIFY(!real.Shown());
    }
};

QTEST_MAIN(TestNotifyIcon)
#include "tst_frmNotifyIcon.moc"
