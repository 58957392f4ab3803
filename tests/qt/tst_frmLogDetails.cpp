// The log viewers: fixed-pitch text, non-ASCII text, a large log that loads while the window stays alive.
#include <QAction>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "core/app.h"
#include "core/text.h"
#include "qt/frmLogDetails.h"
#include "qt/frmSession.h"
#include "qt/log_text_qt.h"
#include "support/qt/gui_fixture.h"

using namespace nimbrel;
using nimbrel::test::GuiFixture;
using nimbrel::test::writeFile;

namespace {
struct Fixture : GuiFixture {
    Fixture() {
        prime();
        std::filesystem::create_directories(logs());
    }
};
}  // namespace

class TestLogViewers : public QObject {
    Q_OBJECT

private slots:
    void showsTheFileInAFixedPitchFont() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-20260110-090000.log";
        writeFile(f.app.selectedLogPath, "Firma\t\t: Müller & Söhne – Zürich\r\nUTF-8: 東京\r\n");
        frmLogDetails w(f.app);
        QCOMPARE(w.windowTitle(), QString("Log Details"));
        QCOMPARE(w.lblFile->text(), QString::fromStdString(f.app.selectedLogPath));
        QTRY_VERIFY(w.txtLog->loaded());
        QCOMPARE(w.txtLog->toPlainText(),
                 QString::fromUtf8("Firma\t\t: Müller & Söhne – Zürich\nUTF-8: 東京\n"));
        QVERIFY(w.txtLog->isReadOnly());
        QVERIFY(QFontInfo(w.txtLog->font()).fixedPitch());
        QCOMPARE(w.StatusBar->currentMessage(), QString("Ready"));
        QStringList keys;
        for (QAction* a : w.Toolbar->actions()) keys << a->text();
        QCOMPARE(keys, QStringList({"Close"}));
        QVERIFY(f.boxes.empty());
    }

    void aWindowsCodePageLogShowsItsLetters() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-ansi.log";
        writeFile(f.app.selectedLogPath, "Soci\xe9t\xe9 G\xe9n\xe9rale \x80\r\n");
        frmLogDetails w(f.app);
        QTRY_VERIFY(w.txtLog->loaded());
        QCOMPARE(w.txtLog->toPlainText(), QString::fromUtf8("Société Générale €\n"));
    }

    void aMissingFileIsReportedAndShowsEmpty() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-gone.log";
        f.answers = {answer::kIgnore};
        frmLogDetails w(f.app);
        QTRY_VERIFY(w.txtLog->loaded());
        QCOMPARE(w.txtLog->toPlainText(), QString());
        QCOMPARE(f.failuresOf("frmLogDetails.ReadLog"), 1);
        QVERIFY(test::exists(f.app.selectedLogPath));
    }

    void theFirstScreenShowsBeforeTheFileIsReadAndACodePageByteLaterIsReadAsSuch() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-long.log";
        std::string text = "First row\t: start\r\n";
        while (text.size() < 4 * 1024 * 1024) text += "Row\t\t: Größe 12345\r\n";
        // Not UTF-8 after all, past the first screen: the whole file reads as the code page.
        text += "Soci\xe9t\xe9\r\n";
        writeFile(f.app.selectedLogPath, text);
        f.fake.fs.bytesRead = 0;
        frmLogDetails w(f.app);
        QVERIFY(!w.txtLog->loaded());
        QVERIFY(f.fake.fs.bytesRead <= LogDetails::kFirstPieceBytes);
        QVERIFY(w.txtLog->toPlainText().startsWith("First row\t: start\n"));
        QTRY_VERIFY_WITH_TIMEOUT(w.txtLog->loaded(), 60000);
        const QString shown = w.txtLog->toPlainText();
        QVERIFY(shown.startsWith("First row\t: start\n"));
        QVERIFY(shown.endsWith(QString::fromUtf8("Société\n")));
        QVERIFY(shown.contains(QString::fromUtf8("GrÃ¶ÃŸe")));  // the UTF-8 bytes as the code page has them
        QCOMPARE(shown.size(), QString::fromStdString(TextAsUtf8(text)).replace("\r\n", "\n").size());
    }

    void aTenMegabyteLogLoadsWhileTheWindowStaysAlive() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-big.log";
        std::string big;
        while (big.size() < 10 * 1024 * 1024) big += "Memory Load\t\t\t: 45 %  Größe\r\n";
        writeFile(f.app.selectedLogPath, big);
        // Timer ticks arriving while the text goes in show that window events are served meanwhile.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        frmLogDetails w(f.app);
        w.show();
        QVERIFY(!w.txtLog->loaded());
        QTRY_VERIFY_WITH_TIMEOUT(w.txtLog->loaded(), 60000);
        QVERIFY(ticks > 1);
        const QString text = w.txtLog->toPlainText();
        QCOMPARE(text.size(), QString::fromUtf8(big.data(), big.size()).replace("\r\n", "\n").size());
        QVERIFY(text.endsWith(QString::fromUtf8("Größe\n")));
    }

    void closeButtonClosesEitherViewer() {
        Fixture f;
        f.app.run.log.append("Session\r\n");
        frmSession s(f.app);
        QCOMPARE(s.windowTitle(), QString("Session Details"));
        QVERIFY(s.lblFile == nullptr);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.Toolbar_ButtonClick("Other");
        QVERIFY(s.isVisible());
        s.findChild<QAction*>("ToolbarClose")->trigger();
        QVERIFY(!s.isVisible());
    }
};

QTEST_MAIN(TestLogViewers)
#include "tst_frmLogDetails.moc"
