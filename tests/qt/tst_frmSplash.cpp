// The splash window: the built-in banner or banner.jpg from the program folder, the version label, and
// closing by timer or by a character key.
#include <QImage>
#include <QLabel>
#include <QTest>

#include "core/app.h"
#include "qt/frmMain.h"
#include "qt/frmSplash.h"
#include "qt/support/twips_qt.h"
#include "support/qt/gui_fixture.h"

using nimbrel::App;
using nimbrel::frmSplash;
using nimbrel::test::GuiFixture;

namespace {
int px(double tw) { return nimbrel::twips::toPixelsX(tw, QGuiApplication::primaryScreen()); }
int py(double tw) { return nimbrel::twips::toPixelsY(tw, QGuiApplication::primaryScreen()); }
}  // namespace

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void builtInBannerWithTheVersion() {
        GuiFixture f;
        f.prime();
        frmSplash w(f.app);
        QCOMPARE(w.size(), QSize(960, 420));
        QCOMPARE(w.bannerImage()->geometry(), QRect(0, 0, 960, 420));
        QCOMPARE(w.lblVersion()->text(), QString::fromStdString("Version " + App::fullVersion()));
        QCOMPARE(w.lblVersion()->geometry(), QRect(px(7920), py(2280), px(3405), py(345)));
        QCOMPARE(w.lblVersion()->font().family(), QString("Arial Black"));
        QCOMPARE(w.lblVersion()->font().pointSize(), 12);
        QCOMPARE(w.lblVersion()->font().weight(), QFont::Black);
        // The whole version fits on the label.
        QVERIFY(w.lblVersion()->fontMetrics().horizontalAdvance(w.lblVersion()->text()) <=
                w.lblVersion()->width());
        QVERIFY(f.boxes.empty());
    }

    void bannerJpgReplacesThePictureAndSizesTheWindow() {
        GuiFixture f;
        f.prime();
        QImage picture(600, 300, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 40));
        QVERIFY(picture.save(QString::fromStdString(f.dir.file("banner.jpg")), "JPEG"));
        frmSplash w(f.app);
        QCOMPARE(w.size(), QSize(600, 300));
        QCOMPARE(w.bannerImage()->size(), QSize(600, 300));
        const QColor centre = w.bannerImage()->pixmap().toImage().pixelColor(300, 150);
        QVERIFY(qAbs(centre.red() - 200) < 8 && qAbs(centre.green() - 30) < 8 &&
                qAbs(centre.blue() - 40) < 8);
        QVERIFY(f.boxes.empty());
    }

    void aBannerJpgThatIsNoPictureFailsTheLoad() {
        GuiFixture f;
        f.prime();
        nimbrel::test::writeFile(f.dir.file("banner.jpg"), "this is not a picture");
        frmSplash w(f.app);
        QCOMPARE(f.failuresOf("frmSplash.Form_Load"), 1);
        // Ignore: the built-in picture stays and the rest of the load goes on.
        QCOMPARE(w.size(), QSize(960, 420));
        QCOMPARE(w.lblVersion()->text(), QString::fromStdString("Version " + App::fullVersion()));
    }

    void aCharacterKeyClosesIt_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("letter") << int(Qt::Key_Q);
        QTest::newRow("digit") << int(Qt::Key_7);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void aCharacterKeyClosesIt() {
        QFETCH(int, key);
        GuiFixture f;
        f.prime();
        frmSplash w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key(key));
        QVERIFY(!w.isVisible());
        QVERIFY(!w.tmrSplash().isActive());
    }

    void otherKeysLeaveItOpen_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Control") << int(Qt::Key_Control);
        QTest::newRow("Left") << int(Qt::Key_Left);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("F1") << int(Qt::Key_F1);
        QTest::newRow("F5") << int(Qt::Key_F5);
    }
    void otherKeysLeaveItOpen() {
        QFETCH(int, key);
        GuiFixture f;
        f.prime();
        frmSplash w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key(key));
        QVERIFY(w.isVisible());
    }

    void theTimerClosesIt() {
        GuiFixture f;
        f.prime();
        frmSplash w(f.app);
        QCOMPARE(w.tmrSplash().interval(), 5000);
        QVERIFY(w.tmrSplash().isSingleShot());
        w.tmrSplash().setInterval(20);  // the same timer, run short for the test
        w.show();
        QVERIFY(w.tmrSplash().isActive());
        QTRY_VERIFY(!w.isVisible());
    }

    void startUpShowsItModallyAndThenTheMainWindow() {
        GuiFixture f("noprocessing");
        f.writeSettings({{"General", "SplashScreen", "1"}});
        bool splashShown = false;
        nimbrel::test::whenModalShown([&](QWidget* modal) {
            splashShown = modal->objectName() == "frmSplash";
            // The main window is not there yet: start-up waits for the splash.
            QVERIFY(!f.mainWindow());
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        f.start();
        QVERIFY(splashShown);
        QVERIFY(f.mainWindow());
        QVERIFY(f.mainWindow()->isVisible());
    }
};

QTEST_MAIN(TestSplash)
#include "tst_frmSplash.moc"
