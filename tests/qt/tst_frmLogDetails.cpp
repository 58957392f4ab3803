// The log viewers: fixed-pitch text, non-ASCII text, a large log that loads while the window stays alive.
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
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
using nimbrel::test::readFile;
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
        QCOMPARE(w.txtLog->logText(), QString::fromUtf8("Firma\t\t: Müller & Söhne – Zürich\nUTF-8: 東京\n"));
        QVERIFY(w.txtLog->isReadOnly());
        QVERIFY(QFontInfo(w.txtLog->font()).fixedPitch());
        QCOMPARE(w.StatusBar->currentMessage(), QString("Ready"));
        QStringList keys;
        for (QAction* a : w.Toolbar->actions()) keys << a->text();
        QCOMPARE(keys, QStringList({"Close"}));
        QVERIFY(f.boxes.empty());
    }

    void theColonsOfEveryDetailRowStandInOneColumnAndACopyGivesTheFile() {
        Fixture f;
        // A real log: its rows' TAB counts were chosen for a proportional font ("Memory Load\t\t" and
        // "Domain Name\t\t\t"), and a value may hold a TAB of its own.
        std::string log = readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log");
        if (log.back() != '\n') log += "\r\n";
        log += "Extra Row\t\t: a\tb\r\nNo row\there\r\n";
        f.app.selectedLogPath = f.logs() + "/NB-run.log";
        writeFile(f.app.selectedLogPath, log);
        frmLogDetails w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.txtLog->loaded());
        const QString file = QString::fromStdString(log).replace("\r\n", "\n");
        QCOMPARE(w.txtLog->logText(), file);
        const QList<int> colons = test::detailRowColonsX(*w.txtLog);
        QVERIFY(colons.size() > 30);
        for (int x : colons) QCOMPARE(x, colons.front());

        // Select All and Copy give the file's text, TABs and all.
        w.txtLog->setFocus();
        QTest::keyClick(w.txtLog, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.txtLog, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), file);
        // A selection that starts or ends among a TAB's spaces holds that TAB.
        const QStringList lines = file.split(u'\n');
        const int memory = int(lines.indexOf(QRegularExpression("Memory Load\t.*")));
        QVERIFY(memory > 0);
        const QString row = lines[memory], nextRow = lines[memory + 1];
        const int label = int(QString("Memory Load").size()), nextLabel = int(nextRow.indexOf(u'\t'));
        // From the first TAB's second space to the next row's first TAB's first space.
        QTextCursor c(w.txtLog->document()->findBlockByNumber(memory));
        c.setPosition(c.position() + label + 1);
        const QTextBlock next = w.txtLog->document()->findBlockByNumber(memory + 1);
        c.setPosition(next.position() + nextLabel + 1, QTextCursor::KeepAnchor);
        w.txtLog->setTextCursor(c);
        QTest::keyClick(w.txtLog, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), row.mid(label) + u'\n' + nextRow.left(nextLabel + 1));
    }

    void aWindowsCodePageLogShowsItsLetters() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-ansi.log";
        writeFile(f.app.selectedLogPath, "Soci\xe9t\xe9 G\xe9n\xe9rale \x80\r\n");
        frmLogDetails w(f.app);
        QTRY_VERIFY(w.txtLog->loaded());
        QCOMPARE(w.txtLog->logText(), QString::fromUtf8("Société Générale €\n"));
    }

    void aMissingFileIsReportedAndShowsEmpty() {
        Fixture f;
        f.app.selectedLogPath = f.logs() + "/NB-gone.log";
        f.answers = {answer::kIgnore};
        frmLogDetails w(f.app);
        QTRY_VERIFY(w.txtLog->loaded());
        QCOMPARE(w.txtLog->logText(), QString());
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
        QVERIFY(w.txtLog->logText().startsWith("First row\t: start\n"));
        QTRY_VERIFY_WITH_TIMEOUT(w.txtLog->loaded(), 60000);
        const QString shown = w.txtLog->logText();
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
        const QString text = w.txtLog->logText();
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
