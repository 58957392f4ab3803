// The main window over the real core: activation and the run, Refresh, the output pane, the keyboard
// rule, the layout rule, the menus and the tray icon.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <filesystem>
#include <map>
#include <optional>

#include "core/app.h"
#include "core/app_config.h"
#include "qt/frmMain.h"
#include "qt/frmNotifyIcon.h"
#include "qt/support/twips_qt.h"
#include "support/qt/gui_fixture.h"

using nimbrel::App;
using nimbrel::frmMain;
using nimbrel::test::GuiFixture;
using nimbrel::test::whenModalShown;

namespace {

QString fullTitle() { return QString::fromStdString(App::productName() + " - " + App::fullVersion()); }

QString paneText(const nimbrel::SessionLog& log) {
    return QString::fromStdString(log.plainText()).replace("\r\n", "\n");
}

QTextBlock blockStarting(QTextEdit* pane, const QString& prefix) {
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(prefix)) return b;
    return {};
}

QAction* action(frmMain* w, const char* name) { return w->findChild<QAction*>(name); }

// An xdg-open of the test's own, first on PATH while it lives: it keeps the address it is given and ends
// with the given exit status (3: no program for it); with none, PATH holds no xdg-open at all.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(std::optional<int> exitStatus) : path_(qgetenv("PATH")) {
        if (exitStatus)
            nimbrel::test::writeFile(
                dir_.file("xdg-open"),
                "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened\"\nexit " +
                    std::to_string(*exitStatus) + "\n");
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
        if (exitStatus)
            std::filesystem::permissions(dir_.file("xdg-open"), std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(dir_.path()) + (exitStatus ? ":" + path_ : QByteArray()));
    }
    ~FakeXdgOpen() { qputenv("PATH", path_); }
    // The addresses it was given, one a line.
    QStringList opened() const {
        QFile f(QString::fromStdString(dir_.file("opened")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    nimbrel::test::TempDir dir_;
    QByteArray path_;
};

int px(double tw) { return nimbrel::twips::toPixelsX(tw, QGuiApplication::primaryScreen()); }
int py(double tw) { return nimbrel::twips::toPixelsY(tw, QGuiApplication::primaryScreen()); }

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    // Starts the program and waits for its first run to finish.
    static void startAndRun(GuiFixture& f) {
        f.start();
        QVERIFY(f.mainWindow());
        QTRY_VERIFY(f.app.run.processingDone);
        QCOMPARE(f.mainWindow()->status(), QString("Ready"));
        QVERIFY2(f.boxes.empty(), f.boxes.empty() ? "" : f.boxes.front().text.c_str());
    }

private slots:
    void titleGainsOneVersionSuffixOnTheFirstActivationOnly() {
        GuiFixture f;
        startAndRun(f);
        frmMain* w = f.mainWindow();
        QCOMPARE(w->windowTitle(), fullTitle());

        // Activations after the first, and a Refresh, leave the suffix single.
        whenModalShown([](QWidget* about) { about->close(); });
        action(w, "mnuAbout")->trigger();
        QTRY_COMPARE(w->notifyIcon().ToolTip(), fullTitle());
        QTest::keyClick(w, Qt::Key_F5);
        QTRY_VERIFY(f.app.run.processingDone);
        QCOMPARE(w->windowTitle(), fullTitle());
    }

    void noprocessingLeavesThePaneEmptyUntilRefresh() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        // The first activation has run (it decorates the title) and written nothing.
        QTRY_COMPARE(w->windowTitle(), fullTitle());
        QVERIFY(w->txtOutput()->document()->isEmpty());
        QVERIFY(!w->txtOutput()->isVisible());
        QVERIFY(w->picture1()->isVisible());
        QVERIFY(!f.app.run.processingDone);

        QTest::keyClick(w, Qt::Key_F5);
        QTRY_VERIFY(f.app.run.processingDone);
        QVERIFY(w->txtOutput()->isVisible());
        QVERIFY(!w->picture1()->isVisible());
        QVERIFY(!w->progressBar()->isVisible());
        QVERIFY(w->txtOutput()->toPlainText().startsWith(QString(80, '=') +
                                                         "\nNimbrel Session Log\t\t: Version: "));
        QCOMPARE(w->status(), QString("Ready"));
    }

    void closingASecondaryWindowAfterARunStartsNoSecondRun_data() {
        QTest::addColumn<QByteArray>("menuItem");
        QTest::newRow("Options") << QByteArray("mnuOptions");
        QTest::newRow("About") << QByteArray("mnuAbout");
        QTest::newRow("Updates") << QByteArray("mnuUpdates");
    }
    void closingASecondaryWindowAfterARunStartsNoSecondRun() {
        QFETCH(QByteArray, menuItem);
        GuiFixture f;
        startAndRun(f);
        frmMain* w = f.mainWindow();
        const std::string logText = f.app.run.log.plainText();
        const auto savedFiles = nimbrel::test::listNames(f.logs());
        QCOMPARE(savedFiles.size(), size_t(2));
        // The first activation took the title before it was decorated.
        QCOMPARE(w->notifyIcon().ToolTip(), QString("Nimbrel"));

        bool shown = false;
        whenModalShown([&](QWidget* window) {
            shown = true;
            window->findChild<QAction*>("ToolbarClose")->trigger();
        });
        action(w, menuItem.constData())->trigger();
        QVERIFY(shown);

        // The main window was activated again (its handler refreshes the tooltip) ...
        QTRY_COMPARE(w->notifyIcon().ToolTip(), fullTitle());
        // ... and nothing was written or saved.
        QCOMPARE(f.app.run.log.plainText(), logText);
        QCOMPARE(nimbrel::test::listNames(f.logs()), savedFiles);
        QCOMPARE(w->windowTitle(), fullTitle());
    }

    void savingAutoCloseInOptionsEndsTheProgramOnReturn() {
        GuiFixture f;
        startAndRun(f);
        frmMain* w = f.mainWindow();
        whenModalShown([](QWidget* options) {
            options->findChild<QCheckBox*>("chkAutoClose")->setChecked(true);
            options->findChild<QAction*>("ToolbarSave")->trigger();
            options->findChild<QAction*>("ToolbarClose")->trigger();
        });
        action(w, "mnuOptions")->trigger();
        // The activation on return skips the finished run but still reads AutoClose.
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(!f.ui.anyWindowOpen());
        QCOMPARE(nimbrel::test::listNames(f.logs()).size(), size_t(2));
    }

    void paneMirrorsTheSessionLog() {
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        QCOMPARE(pane->toPlainText(), paneText(f.app.run.log));

        // Refresh clears the pane before the new log: it holds one log, not two.
        QTest::keyClick(f.mainWindow(), Qt::Key_F5);
        QTRY_VERIFY(f.app.run.processingDone);
        QCOMPARE(pane->toPlainText(), paneText(f.app.run.log));
        QCOMPARE(pane->toPlainText().count("== Software Details =="), 1);
        // The caret stands at the top, where the log begins.
        QCOMPARE(pane->textCursor().position(), 0);
    }

    void aControlCharacterFromOutsideShowsInItsCaretFormInThePane() {
        GuiFixture f;
        f.writeSettings({{"General", "EmailTo", "desk\x1b[2J\x07@example.test"}});
        startAndRun(f);
        const QString pane = f.mainWindow()->txtOutput()->toPlainText();
        QCOMPARE(pane, paneText(f.app.run.log));
        QVERIFY(pane.contains(": desk^[[2J^G@example.test\n"));
        QVERIFY(!pane.contains(QChar(0x1b)));
        QVERIFY(!pane.contains(QChar(0x07)));
    }

    void afterRefreshTheReportStartsBlackAgain() {
        GuiFixture f;
        f.writeSettings({{"Options", "DisableACCPAC", "1"}});
        startAndRun(f);
        QTest::keyClick(f.mainWindow(), Qt::Key_F5);
        QTRY_VERIFY(f.app.run.processingDone);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        QCOMPARE(pane->document()->begin().begin().fragment().charFormat().foreground().color(),
                 QColor(Qt::black));
        QCOMPARE(blockStarting(pane, "== Software Details ==")
                     .begin()
                     .fragment()
                     .charFormat()
                     .foreground()
                     .color(),
                 QColor(Qt::black));
        QCOMPARE(blockStarting(pane, "MS-SQL Version").begin().fragment().charFormat().foreground().color(),
                 QColor(Qt::red));
    }

    void paneIsBlackOnWhiteUnderADarkTheme() {
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        QApplication::setPalette(dark);
        {
            GuiFixture f;
            startAndRun(f);
            QTextEdit* pane = f.mainWindow()->txtOutput();
            QCOMPARE(pane->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(pane->palette().color(QPalette::Text), QColor(Qt::black));
            // What is drawn: the pane's background pixels are white.
            const QImage shot = pane->viewport()->grab().toImage();
            QCOMPARE(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(Qt::white));
        }
        QApplication::setPalette(before);
    }

    void thePaneHasNoContextMenu() {
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainWindow()));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                pane->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(pane->viewport(), &event);
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void paneShowsEachPieceWithItsFormat_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("indentTwips");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("header title") << "Nimbrel Session Log" << true << 0 << QColor(Qt::black);
        QTest::newRow("header row") << "Session Date" << false << 0 << QColor(Qt::black);
        QTest::newRow("banner") << "== Software Details ==" << true << 0 << QColor(Qt::black);
        QTest::newRow("detail row") << "Product Name\t\t: " << false << 200 << QColor(Qt::black);
        QTest::newRow("nested row") << "Total Memory\t\t: " << false << 400 << QColor(Qt::black);
        QTest::newRow("warning") << "*** ACCPAC checking disabled ***" << true << 0 << QColor(Qt::red);
        QTest::newRow("after the warning") << "MS-SQL Version" << false << 200 << QColor(Qt::red);
    }
    void paneShowsEachPieceWithItsFormat() {
        QFETCH(QString, line);
        QFETCH(bool, bold);
        QFETCH(int, indentTwips);
        QFETCH(QColor, colour);
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        const QTextBlock block = blockStarting(pane, line);
        QVERIFY2(block.isValid(), qPrintable(line));
        QCOMPARE(int(block.blockFormat().leftMargin()), px(indentTwips));
        const QTextCharFormat cf = block.begin().fragment().charFormat();
        QCOMPARE(cf.fontWeight() >= QFont::Bold, bold);
        QCOMPARE(cf.foreground().color(), colour);
        QCOMPARE(cf.fontPointSize(), 10.0);
        QCOMPARE(QFontInfo(cf.font()).family(), QFontInfo(QFont("Arial")).family());
    }

    void theColonsOfAllRowsLineUp() {
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        pane->document()->adjustSize();
        std::map<int, QStringList> columns;
        int rows = 0;
        for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
            const int colon = int(b.text().indexOf("\t: "));
            if (colon < 0) continue;
            const int at = colon + int(b.text().mid(colon).indexOf(':'));
            QTextLayout* layout = b.layout();
            const QTextLine line = layout->lineForTextPosition(at);
            columns[qRound(layout->position().x() + line.cursorToX(at))] << b.text().left(colon);
            ++rows;
        }
        QVERIFY(rows > 30);
        QStringList seen;
        for (const auto& [x, labels] : columns) seen << QString("%1: %2").arg(x).arg(labels.join(" | "));
        QVERIFY2(columns.size() == 1, qPrintable(seen.join("\n")));
    }

    void copyCutPasteAndUndoKeysDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }
    void copyCutPasteAndUndoKeysDoNothing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        QTRY_VERIFY(pane->hasFocus());
        QClipboard* clipboard = QApplication::clipboard();
        // The clipboard works here: copying through the program's own call reaches it.
        QTextCursor c = pane->textCursor();
        c.setPosition(0);
        c.setPosition(40, QTextCursor::KeepAnchor);
        pane->setTextCursor(c);
        pane->copy();
        QCOMPARE(clipboard->text(), c.selectedText());
        clipboard->setText("untouched");

        const QString before = pane->toPlainText();
        QTest::keyClick(pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clipboard->text(), QString("untouched"));
        QCOMPARE(pane->toPlainText(), before);
        QCOMPARE(pane->textCursor().selectionEnd(), 40);
        QVERIFY(!f.mainWindow()->ctrlHeld());
    }

    void navigationKeysStillMoveTheCaret() {
        GuiFixture f;
        startAndRun(f);
        QTextEdit* pane = f.mainWindow()->txtOutput();
        QTRY_VERIFY(pane->hasFocus());
        QCOMPARE(pane->textCursor().position(), 0);

        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(pane->textCursor().blockNumber(), 1);
        QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(pane->textCursor().selectedText(), QString("Nim"));
        QTest::keyClick(pane, Qt::Key_PageDown);
        QVERIFY(pane->textCursor().blockNumber() > 5);
        QTest::keyClick(pane, Qt::Key_PageUp);
        QVERIFY(pane->textCursor().blockNumber() < 5);
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(pane->textCursor().atEnd());
    }

    void layoutSnapsBackToTheBusyPictureAndCentres() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The busy picture of 14460 x 6360 twips gives the window and pane sizes of the design.
        QCOMPARE(w->picture1()->width(), px(14460));
        QCOMPARE(w->picture1()->height(), py(6360));
        const QSize designed(px(15160), py(8435));

        w->resize(300, 200);
        QTRY_COMPARE(w->frameGeometry().size(), designed);
        const QRect screen = w->screen()->geometry();
        QVERIFY(qAbs(w->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(w->frameGeometry().center().y() - screen.center().y()) <= 1);
        QCOMPARE(w->txtOutput()->geometry(), QRect(px(120), py(120), px(14575), py(6935)));
        QCOMPARE(w->picture1()->pos(), QPoint(px(200), py((8435 - 6360 - 800) / 2.0)));
        QCOMPARE(w->progressBar()->geometry(), QRect(px(200), py(200), px(14460), py(375)));
    }

    void minimisingLeavesSizeAndPlaceAlone() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect before = w->geometry();
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        QCOMPARE(w->geometry(), before);
        // While minimised a resize is left as it is.
        w->resize(400, 300);
        QCOMPARE(w->size(), QSize(400, 300));
    }

    void helpOpensTheFileBesideTheProgram_data() {
        QTest::addColumn<QByteArray>("menuItem");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("Contents") << QByteArray("mnuContents") << QString();
        QTest::newRow("FAQ's") << QByteArray("mnuFAQs") << QString("faq");
    }
    void helpOpensTheFileBesideTheProgram() {
        QFETCH(QByteArray, menuItem);
        QFETCH(QString, fragment);
        FakeXdgOpen xdgOpen(0);
        GuiFixture f("noprocessing");
        nimbrel::test::writeFile(f.dir.file("Nimbrel.html"), "<html><body id=faq>help</body></html>");
        f.start();
        const QString before = f.mainWindow()->status();
        action(f.mainWindow(), menuItem.constData())->trigger();
        QTRY_COMPARE(xdgOpen.opened().size(), 1);
        const QUrl url(xdgOpen.opened().front());
        QCOMPARE(url.toLocalFile(), QString::fromStdString(f.dir.file("Nimbrel.html")));
        QCOMPARE(url.fragment(), fragment);
        QTest::qWait(100);
        QCOMPARE(f.mainWindow()->status(), before);
    }

    // Without a browser, xdg-open fails (or is not there at all): the status bar says so and names the file.
    void helpWithNoBrowserSaysSoInTheStatusBar_data() {
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("xdg-open finds no browser") << 3;
        QTest::newRow("no xdg-open") << -1;
    }
    void helpWithNoBrowserSaysSoInTheStatusBar() {
        QFETCH(int, exitStatus);
        FakeXdgOpen xdgOpen(exitStatus < 0 ? std::nullopt : std::optional<int>(exitStatus));
        GuiFixture f("noprocessing");
        nimbrel::test::writeFile(f.dir.file("Nimbrel.html"), "<html></html>");
        f.start();
        action(f.mainWindow(), "mnuFAQs")->trigger();
        QTRY_COMPARE(
            f.mainWindow()->status(),
            QString::fromStdString("No web browser could open the help file: " + f.dir.file("Nimbrel.html")));
    }

    void f1OpensTheContents() {
        FakeXdgOpen xdgOpen(0);
        GuiFixture f("noprocessing");
        nimbrel::test::writeFile(f.dir.file("Nimbrel.html"), "<html></html>");
        f.start();
        QTRY_VERIFY(f.mainWindow()->isActiveWindow());
        QTest::keyClick(f.mainWindow(), Qt::Key_F1);
        QTRY_COMPARE(xdgOpen.opened().size(), 1);
        QVERIFY(!QUrl(xdgOpen.opened().front()).hasFragment());
    }

    void aMissingHelpFileIsReportedInTheStatusBar() {
        GuiFixture f("noprocessing");
        f.start();
        FakeXdgOpen xdgOpen(0);
        action(f.mainWindow(), "mnuFAQs")->trigger();
        QTest::qWait(100);
        QVERIFY(xdgOpen.opened().isEmpty());
        QVERIFY(f.mainWindow()->status().startsWith("Help file not found: "));
        QVERIFY(f.mainWindow()->status().endsWith("Nimbrel.html"));
    }

    void supportOpensTheVendorsAddress() {
        GuiFixture f("noprocessing");
        f.start();
        action(f.mainWindow(), "mnuSupport")->trigger();
        QCOMPARE(f.urls.urls.size(), 1);
        QCOMPARE(f.urls.urls.front(), QUrl(QString::fromStdString(f.app.config.vendorUrl)));
    }

    void trayToolTipComesThroughTheUiAndIsCut() {
        GuiFixture f("noprocessing");
        f.start();
        const QString long150 = QString(150, 'n');
        f.ui.setTrayToolTip(long150.toStdString());
        QCOMPARE(f.mainWindow()->notifyIcon().ToolTip(), long150.left(127));
    }

    void trayActivateRestoresTheWindow() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        w->notifyIcon().MinimizeToTray(w);
        QVERIFY(!w->isVisible());
        QVERIFY(w->notifyIcon().Shown());
        emit w->notifyIcon().Activate();
        QVERIFY(w->isVisible());
        QVERIFY(!w->notifyIcon().Shown());
    }

    void trayContextMenuPopsUpTheSystemMenu() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        QMenu* system = w->systemMenu();
        QCOMPARE(system->title(), QString("System"));
        QVERIFY(!w->menuBar()->actions().contains(system->menuAction()));
        w->notifyIcon().MinimizeToTray(w);
        emit w->notifyIcon().ContextMenu();
        QTRY_VERIFY(system->isVisible());
        system->close();
        action(w, "mnuSysRestore")->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(!w->notifyIcon().Shown());
    }

    void closeUnloadsTheMainWindow_data() {
        QTest::addColumn<QByteArray>("menuItem");
        QTest::newRow("File, Close") << QByteArray("mnuClose");
        QTest::newRow("System, Close") << QByteArray("mnuSysClose");
    }
    void closeUnloadsTheMainWindow() {
        QFETCH(QByteArray, menuItem);
        GuiFixture f("noprocessing");
        f.start();
        QVERIFY(f.ui.anyWindowOpen());
        action(f.mainWindow(), menuItem.constData())->trigger();
        QVERIFY(!f.mainWindow()->isVisible());
        QVERIFY(!f.ui.anyWindowOpen());
    }

    void menusCarryTheirCaptionsAndShortcuts() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        const struct {
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        } items[] = {{"mnuRefresh", "&Refresh", QKeySequence(Qt::Key_F5)},
                     {"mnuEmail", "&Email", {}},
                     {"mnuLogs", "&Logs", {}},
                     {"mnuOptions", "&Options", {}},
                     {"mnuClose", "&Close", {}},
                     {"mnuContents", "&Contents", QKeySequence(Qt::Key_F1)},
                     {"mnuFAQs", "&FAQ's", {}},
                     {"mnuSupport", "&Support", {}},
                     {"mnuUpdates", "Check for &Updates", {}},
                     {"mnuAbout", "&About", {}},
                     {"mnuSysRestore", "&Restore", {}},
                     {"mnuSysClose", "&Close", {}}};
        for (const auto& i : items) {
            QAction* a = action(w, i.name);
            QVERIFY2(a, i.name);
            QCOMPARE(a->text(), QString(i.caption));
            QCOMPARE(a->shortcut(), i.shortcut);
        }
        QStringList top;
        for (QAction* a : w->menuBar()->actions()) top << a->text();
        QCOMPARE(top, QStringList({"&File", "&Help"}));
        QTRY_VERIFY(action(w, "mnuEmail")->isEnabled());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_frmMain.moc"
