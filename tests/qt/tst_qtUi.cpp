// The Ui port on Qt: message boxes with their buttons, default button and answer codes, the busy
// pointer, screenshots, and what the core sets before the main window exists.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "platform/failure.h"
#include "qt/frmMain.h"
#include "support/qt/gui_fixture.h"

using nimbrel::Buttons;
using nimbrel::Icon;
using nimbrel::MessageBox;
using nimbrel::test::GuiFixture;
using nimbrel::test::whenModalShown;
namespace answer = nimbrel::answer;

Q_DECLARE_METATYPE(nimbrel::Buttons)

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == caption) return b;
    return nullptr;
}
}  // namespace

class TestQtUi : public QObject {
    Q_OBJECT

private slots:
    void boxesAnswerWithTheClassicCodes_data() {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("click");  // the caption of the button to click
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << Buttons::OK << QString("OK") << answer::kOK;
        QTest::newRow("OK/Cancel: Cancel") << Buttons::OKCancel << QString("Cancel") << answer::kCancel;
        QTest::newRow("Abort") << Buttons::AbortRetryIgnore << QString("&Abort") << answer::kAbort;
        QTest::newRow("Retry") << Buttons::AbortRetryIgnore << QString("&Retry") << answer::kRetry;
        QTest::newRow("Ignore") << Buttons::AbortRetryIgnore << QString("&Ignore") << answer::kIgnore;
        QTest::newRow("Yes/No/Cancel: Yes") << Buttons::YesNoCancel << QString("&Yes") << answer::kYes;
        QTest::newRow("Yes/No: No") << Buttons::YesNo << QString("&No") << answer::kNo;
        QTest::newRow("Retry/Cancel: Retry") << Buttons::RetryCancel << QString("&Retry") << answer::kRetry;
    }
    void boxesAnswerWithTheClassicCodes() {
        QFETCH(Buttons, buttons);
        QFETCH(QString, click);
        QFETCH(int, answer);
        GuiFixture f;
        f.ui.setMessageBoxHandler(nullptr);
        whenModalShown([click](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QAbstractButton* b = buttonCaptioned(box, click);
            QVERIFY(b);
            b->click();
        });
        QCOMPARE(f.ui.messageBox(MessageBox{"text", "title", buttons, Icon::None, 1}), answer);
    }

    void aBoxShowsItsTextTitleIconAndDefaultButton() {
        GuiFixture f;
        f.ui.setMessageBoxHandler(nullptr);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QAbstractButton* defaultButton = nullptr;
        QAbstractButton* retry = nullptr;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            defaultButton = box->defaultButton();
            retry = buttonCaptioned(box, "&Retry");
            QTest::keyClick(box, Qt::Key_Return);  // Enter takes the default button
        });
        const int a = f.ui.messageBox(MessageBox{"Something failed", "Unexpected Error Encountered",
                                                 Buttons::AbortRetryIgnore, Icon::Critical, 2});
        QCOMPARE(title, QString("Unexpected Error Encountered"));
        QCOMPARE(text, QString("Something failed"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(defaultButton, retry);
        QCOMPARE(a, answer::kRetry);
    }

    void errorQuestionButtonsReadAbortRetryIgnoreWithAccessKeys() {
        GuiFixture f;
        f.ui.setMessageBoxHandler(nullptr);
        QStringList order;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QList<QAbstractButton*> buttons = box->buttons();
            std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
            });
            for (QAbstractButton* b : buttons) order << b->text();
            buttons.first()->click();
        });
        QCOMPARE(f.ui.messageBox(MessageBox{"failed", "Unexpected Error Encountered",
                                            Buttons::AbortRetryIgnore, Icon::Critical, 2}),
                 answer::kAbort);
        QCOMPARE(order, (QStringList{"&Abort", "&Retry", "&Ignore"}));
    }

    void busyPointerIsTheWaitCursorUntilCleared() {
        GuiFixture f;
        f.ui.setBusyPointer(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        f.ui.setBusyPointer(true);  // asking twice still takes one clear
        f.ui.setBusyPointer(false);
        QVERIFY(!QApplication::overrideCursor());
        f.ui.setBusyPointer(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    void screenshotIsABitmapOfTheWindow() {
        GuiFixture f("noprocessing");
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainWindow()));
        const std::string path = f.dir.file("shot.bmp");
        f.ui.saveScreenshot(path);
        QVERIFY(nimbrel::test::readFile(path).starts_with("BM"));
        QImage shot(QString::fromStdString(path));
        QCOMPARE(shot.size(), f.mainWindow()->size());
    }

    // The screenshot's name is the program's own: a link planted there is replaced, never written through.
    void aScreenshotReplacesALinkUnderItsName() {
        GuiFixture f("noprocessing");
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainWindow()));
        nimbrel::test::TempDir elsewhere;
        nimbrel::test::writeFile(elsewhere.file("passwd"), "root:x:0:0\n");
        const std::string path = f.dir.file("shot.bmp");
        std::filesystem::create_symlink(elsewhere.file("passwd"), path);
        f.ui.saveScreenshot(path);
        QCOMPARE(nimbrel::test::readFile(elsewhere.file("passwd")), std::string("root:x:0:0\n"));
        QVERIFY(!std::filesystem::is_symlink(path));
        QVERIFY(nimbrel::test::readFile(path).starts_with("BM"));
    }

    void aScreenshotThatCannotBeWrittenFails() {
        GuiFixture f("noprocessing");
        f.start();
        QVERIFY_THROWS_EXCEPTION(platform::Failure, f.ui.saveScreenshot(f.dir.file("missing/shot.bmp")));
    }

    // What a run sets is drawn by the window's next paint, once, and nothing is drawn before it: the
    // run forces no paint of its own.
    void whatARunSetsIsDrawnAtTheNextPaint() {
        GuiFixture f("noprocessing");
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainWindow()));
        QCoreApplication::processEvents();
        auto* panel = f.mainWindow()->findChild<QLabel*>("StatusBarPanel1");
        auto* bar = f.mainWindow()->findChild<QProgressBar*>();
        QVERIFY(panel && bar);
        f.ui.setProgressVisible(true);
        QCoreApplication::processEvents();
        PaintCounter status, progress, menus;
        panel->installEventFilter(&status);
        bar->installEventFilter(&progress);
        f.mainWindow()->menuBar()->installEventFilter(&menus);
        f.ui.setStatus("Getting Computer Details ...");
        f.ui.setProgress(50);
        f.ui.setStatus("Getting Database Versions ...");
        f.ui.setProgress(90);
        QCOMPARE(status.paints, 0);
        QCOMPARE(progress.paints, 0);
        QCoreApplication::processEvents();
        QCOMPARE(status.paints, 1);
        QCOMPARE(progress.paints, 1);
        QCOMPARE(menus.paints, 0);
        QCOMPARE(panel->text(), QString("Getting Database Versions ..."));
        QCOMPARE(bar->value(), 90);
    }

    void aTitleSetBeforeTheWindowIsCarriedOver() {
        GuiFixture f("noprocessing");
        QCOMPARE(f.ui.title(), std::string("Nimbrel"));
        f.ui.setTitle("Early title");
        QCOMPARE(f.ui.title(), std::string("Early title"));
        f.start();
        QVERIFY(f.mainWindow()->windowTitle().startsWith("Early title"));
    }
};

QTEST_MAIN(TestQtUi)
#include "tst_qtUi.moc"
