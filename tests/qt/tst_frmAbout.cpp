// The About window: its texts from the version facts, and its toolbar.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include "core/app.h"
#include "core/app_config.h"
#include "qt/frmAbout.h"
#include "support/qt/gui_fixture.h"

using nimbrel::App;
using nimbrel::frmAbout;
using nimbrel::test::GuiFixture;

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void showsTheProductFacts() {
        GuiFixture f;
        f.prime();
        frmAbout w(f.app);
        QCOMPARE(w.windowTitle(), QString("About"));
        QCOMPARE(w.lblProductName->text(), QString("Nimbrel"));
        QCOMPARE(w.lblVersion->text(), QString::fromStdString("Version: " + App::fullVersion()));
        QCOMPARE(w.lblDesc->text(), QString::fromStdString(App::fileDescription()));
        QCOMPARE(w.lblCopyright->text(), QString::fromStdString(App::copyright()));
        QVERIFY(w.lblWarning->text().contains("copyright law"));
        QVERIFY(!w.imgPicture->pixmap().isNull());
        QVERIFY(f.boxes.empty());
    }

    void toolbarHasCloseAndWebsite() {
        GuiFixture f;
        f.prime();
        frmAbout w(f.app);
        QStringList buttons;
        for (QAction* a : w.Toolbar->actions()) {
            buttons << a->text();
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(buttons, QStringList({"Close", "Website"}));
    }

    void websiteOpensTheVendorsAddress() {
        GuiFixture f;
        f.prime();
        frmAbout w(f.app);
        w.show();
        w.findChild<QAction*>("ToolbarWebsite")->trigger();
        QCOMPARE(f.urls.urls.size(), 1);
        QCOMPARE(f.urls.urls.front(), QUrl(QString::fromStdString(f.app.config.vendorUrl)));
        QVERIFY(w.isVisible());
    }

    void closeClosesIt() {
        GuiFixture f;
        f.prime();
        frmAbout w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QAction*>("ToolbarClose")->trigger();
        QVERIFY(!w.isVisible());
    }

    void anUnknownKeyDoesNothing() {
        GuiFixture f;
        f.prime();
        frmAbout w(f.app);
        w.show();
        w.Toolbar_ButtonClick("Print");
        QVERIFY(w.isVisible());
        QVERIFY(f.urls.urls.isEmpty());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_frmAbout.moc"
