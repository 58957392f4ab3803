// The Email Preview window over the real core and a real SMTP server: the File menu item and its greying,
// the message as it will be sent, the check box that hides the personal details in what is shown and
// what is sent, and Send through File, Email's question.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "core/app.h"
#include "qt/frmEmailPreview.h"
#include "qt/frmMain.h"
#include "qt/log_text_qt.h"
#include "support/http_server.h"
#include "support/qt/gui_fixture.h"
#include "support/smtp_server.h"

using namespace nimbrel;
using nimbrel::test::GuiFixture;
using nimbrel::test::SmtpServer;
using nimbrel::test::whenShown;

namespace {

constexpr const char* kComputer = "ORION-PC";
constexpr const char* kRecipient = "helpdesk@example.test";

QAction* action(frmMain* w, const char* name) { return w->findChild<QAction*>(name); }

QString lf(const std::string& crlf) { return QString::fromStdString(crlf).replace("\r\n", "\n"); }

// A run of the program on a workstation with a name of its own, e-mailing to a local server.
void startAndRun(GuiFixture& f, const std::string& smtpUrl,
                 std::vector<std::array<std::string, 3>> extra = {}) {
    f.fake.system.computer = kComputer;
    extra.push_back({"Mail", "SmtpUrl", smtpUrl});
    extra.push_back({"General", "EmailTo", kRecipient});
    f.writeSettings(extra);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.app.run.processingDone, 20000);
    QVERIFY(f.app.run.logSaved);
}

// Keys reach a window's access keys and focus chain only once it is the active window.
bool activate(QWidget* w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
    const bool ok = QTest::qWaitForWindowActive(w);
    return ok;
}

LogTextBox* plainTab(frmEmailPreview* w, int index) {
    return qobject_cast<LogTextBox*>(w->tabAttachments->widget(index));
}
QTextEdit* richTab(frmEmailPreview* w, int index) {
    return qobject_cast<QTextEdit*>(w->tabAttachments->widget(index));
}

// What each part of the window shows, once every text box holds its whole text.
struct Shown {
    QString body, log, rtf;
};
Shown shownTexts(frmEmailPreview* w) {
    Shown s;
    if (!QTest::qWaitFor([w] { return w->loaded(); }, 10000)) return s;
    s.body = w->txtBody->logText();
    if (LogTextBox* log = plainTab(w, 0)) s.log = log->logText();
    if (QTextEdit* rtf = richTab(w, 1)) s.rtf = rtf->toPlainText();
    return s;
}

}  // namespace

class TestEmailPreview : public QObject {
    Q_OBJECT

private slots:
    void theMenuItemFollowsEmailAndGreysWithIt() {
        GuiFixture f("noprocessing");
        f.start();
        frmMain* w = f.mainWindow();
        QAction* preview = action(w, "mnuEmailPreview");
        QVERIFY(preview);
        QCOMPARE(preview->text(), QString("Email &Preview..."));
        QMenu* file = w->findChild<QMenu*>("mnuFile");
        const QList<QAction*> items = file->actions();
        const qsizetype email = items.indexOf(action(w, "mnuEmail"));
        QVERIFY(email >= 0);
        QCOMPARE(items.value(email + 1), preview);
        // The core greys Email while a send is under way, through the Ui port.
        for (bool enabled : {false, true, false, true}) {
            f.ui.setEmailEnabled(enabled);
            QCOMPARE(action(w, "mnuEmail")->isEnabled(), enabled);
            QCOMPARE(preview->isEnabled(), enabled);
        }
    }

    void aSendUnderWayGreysThePreviewToo() {
        test::SilentServer silent;
        GuiFixture f;
        startAndRun(f, "smtp://127.0.0.1:" + std::to_string(silent.port()));
        f.answers = {answer::kYes};
        bool greyedWhileSending = false, sawSending = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!f.app.email.sending) return;
            sawSending = true;
            greyedWhileSending = !action(f.mainWindow(), "mnuEmailPreview")->isEnabled();
        });
        timer.start();
        action(f.mainWindow(), "mnuEmail")->trigger();
        QVERIFY(sawSending);
        QVERIFY(greyedWhileSending);
        QVERIFY(action(f.mainWindow(), "mnuEmailPreview")->isEnabled());
    }

    // No Outlook and no SmtpUrl (as on a Windows workstation): Email does nothing, the preview shows what
    // would be sent, with Send unavailable, what to set up, and the log files for attaching by hand.
    void withoutAMailProgramThePreviewShowsTheMessageAndTheFiles() {
        GuiFixture f;
        f.fake.mail.outlookUnlessNamed = true;
        f.writeSettings({{"General", "EmailTo", kRecipient}});
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.app.run.processingDone, 20000);
        QCOMPARE(f.app.probes.office.outlook, std::string("Not installed"));
        const std::string log = f.logs() + "/NB-" + f.app.run.logStamp + ".log";
        f.boxes.clear();
        action(f.mainWindow(), "mnuEmail")->trigger();
        QVERIFY(f.boxes.empty());
        bool checked = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QCOMPARE(w->txtTo->text(), QString(kRecipient));
            QCOMPARE(w->tabAttachments->count(), 2);
            QVERIFY(!w->cmdSend->isEnabled());
            QVERIFY(w->lblNoMail->isVisibleTo(w));
            QCOMPARE(w->lblNoMail->text(), QString::fromStdString(w->presenter().noMailNote()));
            QVERIFY(w->lblNoMail->text().startsWith("No mail program is set up"));
            QVERIFY(w->lblNoMail->text().contains("SmtpUrl in the [Mail] section of Nimbrel.ini"));
            QVERIFY(w->cmdShowFiles->isVisibleTo(w));
            QCOMPARE(w->cmdShowFiles->text(), QString("Show the log &files"));
            if (const QByteArray shots = qgetenv("NIMBREL_TEST_SHOTS"); !shots.isEmpty())
                w->grab().save(QString::fromLocal8Bit(shots) + "/frmEmailPreview-nomail-qt.png");
            w->cmdShowFiles->click();
            QCOMPARE(f.fake.fs.shownInFileManager, std::vector<std::string>{log});
            // Where no file manager starts, the window says where the files are.
            f.fake.fs.fileManagerOpens = false;
            w->cmdShowFiles->click();
            QVERIFY(w->lblNoMail->text().contains(
                QString::fromStdString("No file manager could be opened. The log files are in " + f.logs())));
            w->cmdSend->click();
            QVERIFY(w->isVisible());
            checked = true;
            w->cmdClose->click();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(checked);
        QVERIFY(f.boxes.empty());
        QCOMPARE(f.fake.mail.sends, 0);
    }

    void theWindowShowsTheMessageOfARun() {
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url());
        const std::string stamp = f.app.run.logStamp;
        const std::string base = f.logs() + "/NB-" + stamp;
        bool checked = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QCOMPARE(w->windowTitle(), QString("Email Preview"));
            QCOMPARE(w->parentWidget(), static_cast<QWidget*>(f.mainWindow()));
            QVERIFY(w->isModal());
            QCOMPARE(w->txtTo->text(), QString(kRecipient));
            QVERIFY(w->txtTo->isReadOnly());
            QCOMPARE(w->txtSubject->text(), QString::fromStdString("Brindle Works Nimbrel Log - " + stamp));
            QVERIFY(w->txtSubject->isReadOnly());
            QVERIFY(!w->chkHide->isChecked());
            QCOMPARE(w->chkHide->text(), QString("&Hide personal details"));
            // A mail program is set up: Send, and no word of attaching by hand.
            QVERIFY(w->cmdSend->isEnabled());
            QVERIFY(!w->lblNoMail->isVisibleTo(w));
            QVERIFY(!w->cmdShowFiles->isVisibleTo(w));

            QCOMPARE(w->tabAttachments->count(), 2);
            QVERIFY(w->tabAttachments->isVisibleTo(w));
            QVERIFY(!w->lblNoAttachments->isVisibleTo(w));
            QCOMPARE(w->tabAttachments->tabText(0), QString::fromStdString("NB-" + stamp + ".log"));
            QCOMPARE(w->tabAttachments->tabText(1), QString::fromStdString("NB-" + stamp + ".rtf"));
            LogTextBox* log = plainTab(w, 0);
            QVERIFY(log);
            QVERIFY(log->isReadOnly());
            QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
            // The columns line up as the reader sees them: every letter of the log takes the same width
            // (what the font calls itself does not matter: some monospace fonts do not say so).
            const QFontMetrics metrics(log->font());
            for (const QChar c : QString("iMW.=|:_0 "))
                QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance('M'));
            // A log's 80 columns fit without scrolling sideways.
            const int columns = QFontMetrics(log->font()).horizontalAdvance(QString(80, 'M'));
            QVERIFY2(log->viewport()->width() >= columns,
                     qPrintable(QString::number(log->viewport()->width())));
            QVERIFY(w->txtBody->viewport()->width() >= columns);
            // The detail rows' colons stand in one column, in the body as in the .log.
            for (const LogTextBox* box : {w->txtBody, log}) {
                const QList<int> colons = test::detailRowColonsX(*box);
                QVERIFY(colons.size() > 10);
                for (int x : colons) QCOMPARE(x, colons.front());
            }
            QTextEdit* rtf = richTab(w, 1);
            QVERIFY(rtf);
            QVERIFY(rtf->isReadOnly());

            const Shown s = shownTexts(w);
            // The body: the introduction, the whole log, the signature.
            QVERIFY(s.body.startsWith("Good "));
            QVERIFY(s.body.contains("Please find attached an output log generated by Nimbrel"));
            QVERIFY(s.body.contains(lf(f.app.run.log.plainText())));
            QVERIFY(s.body.endsWith("This message was automatically generated by Nimbrel.\n"));
            // The .log is the saved file; the .rtf renders the document with its formats.
            QCOMPARE(s.log, lf(test::readFile(base + ".log")));
            QVERIFY(s.rtf.contains(kComputer));
            QTextBlock banner;
            for (QTextBlock b = rtf->document()->begin(); b.isValid(); b = b.next())
                if (b.text() == "== Computer Details ==") banner = b;
            QVERIFY(banner.isValid());
            QCOMPARE(banner.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
            checked = true;
            w->cmdClose->click();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(checked);
        QVERIFY(f.boxes.empty());
        QVERIFY(server.messages().empty());
    }

    void theCheckBoxSwitchesWhatIsShown_data() {
        QTest::addColumn<QString>("redact");
        QTest::addColumn<bool>("startsHidden");
        QTest::newRow("no Redact setting") << QString() << false;
        QTest::newRow("Redact=0") << QString("0") << false;
        QTest::newRow("Redact=1") << QString("1") << true;
    }
    void theCheckBoxSwitchesWhatIsShown() {
        QFETCH(QString, redact);
        QFETCH(bool, startsHidden);
        SmtpServer server;
        GuiFixture f;
        std::vector<std::array<std::string, 3>> extra;
        if (!redact.isNull()) extra.push_back({"Mail", "Redact", redact.toStdString()});
        startAndRun(f, server.url(), extra);
        bool checked = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QCOMPARE(w->chkHide->isChecked(), startsHidden);
            QVERIFY(activate(w));
            for (int round = 0; round < 3; ++round) {
                const bool hidden = w->chkHide->isChecked();
                const Shown s = shownTexts(w);
                for (const QString& text : {s.body, s.log, s.rtf}) {
                    QVERIFY(!text.isEmpty());
                    QCOMPARE(text.contains(kComputer), !hidden);
                }
                QCOMPARE(s.log.contains("computer-1"), hidden);
                QCOMPARE(w->tabAttachments->count(), 2);
                // The access key of its caption toggles it.
                if (round == 0)
                    w->chkHide->click();
                else
                    QTest::keyClick(w, Qt::Key_H, Qt::AltModifier);
                // An access key clicks its button after a short flash.
                QTRY_COMPARE(w->chkHide->isChecked(), !hidden);
                QCOMPARE(w->presenter().hidePersonalDetails(), !hidden);
            }
            checked = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(checked);
        QVERIFY(server.messages().empty());
    }

    void aSwitchKeepsTheSameLinesInView() {
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url());
        bool checked = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QVERIFY(w->loaded());
            auto top = [](auto* view) { return view->cursorForPosition(QPoint(0, 2)).blockNumber(); };
            auto lineOf = [](QTextDocument* doc, const QString& text) {
                for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                    if (b.text() == text) return b.blockNumber();
                return -1;
            };
            // The body and the .log scrolled to the computer's section, then the .rtf likewise.
            for (int tab : {0, 1}) {
                w->tabAttachments->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                auto* page = static_cast<QAbstractScrollArea*>(w->tabAttachments->widget(tab));
                QTextDocument* doc = tab == 0 ? plainTab(w, 0)->document() : richTab(w, 1)->document();
                const int bodyLine = lineOf(w->txtBody->document(), "== Computer Details ==");
                const int pageLine = lineOf(doc, "== Computer Details ==");
                QVERIFY(bodyLine > 0 && pageLine > 0);
                w->txtBody->verticalScrollBar()->setValue(bodyLine);
                if (tab == 0) {
                    page->verticalScrollBar()->setValue(pageLine);
                } else {
                    const QTextBlock b = doc->findBlockByNumber(pageLine);
                    page->verticalScrollBar()->setValue(
                        int(doc->documentLayout()->blockBoundingRect(b).top()));
                }
                const int bodyTop = top(w->txtBody);
                const int pageTop = tab == 0 ? top(plainTab(w, 0)) : top(richTab(w, 1));
                QVERIFY(bodyTop > 0 && pageTop > 0);
                w->chkHide->click();
                QVERIFY(QTest::qWaitFor([w] { return w->loaded(); }, 10000));
                QCOMPARE(top(w->txtBody), bodyTop);
                QCOMPARE(tab == 0 ? top(plainTab(w, 0)) : top(richTab(w, 1)), pageTop);
            }
            checked = true;
            w->reject();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(checked);
    }

    void sendAsksEmailsQuestionAndClosesAfterYes_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("shown whole") << false;
        QTest::newRow("personal details hidden") << true;
    }
    void sendAsksEmailsQuestionAndClosesAfterYes() {
        QFETCH(bool, hide);
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url());
        Shown shown;
        bool stillOpen = true;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            if (w->chkHide->isChecked() != hide) w->chkHide->click();
            shown = shownTexts(w);
            f.answers = {answer::kYes};
            QVERIFY(activate(w));
            QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!f.boxes.empty());
            stillOpen = w->isVisible();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(!stillOpen);
        QCOMPARE(f.boxes.size(), size_t(1));
        QCOMPARE(f.boxes[0].title, std::string("Warning"));
        QCOMPARE(f.boxes[0].text, std::string("WARNING: Your Nimbrel log will be emailed to ") + kRecipient +
                                      ".\r\n\r\nDo you wish to continue?");
        QCOMPARE(f.mainWindow()->status(), QString("Email sent!"));
        const auto messages = server.messages();
        QCOMPARE(messages.size(), size_t(1));
        // What was sent is what was shown.
        QCOMPARE(QString::fromStdString(messages[0].to), QString(kRecipient));
        QCOMPARE(lf(messages[0].body), shown.body);
        QCOMPARE(messages[0].body.find(kComputer) == std::string::npos, hide);
        const std::string logName = "NB-" + f.app.run.logStamp + ".log";
        QVERIFY(messages[0].files.count(logName));
        QCOMPARE(lf(messages[0].files.at(logName)), shown.log);
        QCOMPARE(messages[0].files.at(logName).find(kComputer) == std::string::npos, hide);
        const std::string rtfName = "NB-" + f.app.run.logStamp + ".rtf";
        QVERIFY(messages[0].files.count(rtfName));
        QCOMPARE(messages[0].files.at(rtfName).find(kComputer) == std::string::npos, hide);
    }

    void sendStaysOpenWhenNothingIsSent_data() {
        QTest::addColumn<QString>("disableEmail");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::newRow("the question answered No")
            << "0" << answer::kNo << "WARNING: Your Nimbrel log will be emailed to ";
        QTest::newRow("e-mail disabled") << "1" << answer::kOK << "Email disabled!";
    }
    void sendStaysOpenWhenNothingIsSent() {
        QFETCH(QString, disableEmail);
        QFETCH(int, answer);
        QFETCH(QString, question);
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url(), {{"General", "DisableEmail", disableEmail.toStdString()}});
        const QString statusBefore = f.mainWindow()->status();
        bool stayed = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            f.answers = {answer};
            w->cmdSend->click();
            stayed = w->isVisible();
            QVERIFY(w->cmdSend->isEnabled());
            w->cmdClose->click();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(stayed);
        QCOMPARE(f.boxes.size(), size_t(1));
        QVERIFY(f.boxes[0].text.starts_with(question.toStdString()));
        QCOMPARE(f.mainWindow()->status(), statusBefore);
        QVERIFY(server.messages().empty());
    }

    void enterClosesAndNeverSends() {
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url());
        bool closed = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QVERIFY(w->cmdClose->isDefault());
            QVERIFY(!w->cmdSend->isDefault());
            // Even with the focus on Send.
            QVERIFY(activate(w));
            w->cmdSend->setFocus();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmdSend));
            f.answers = {answer::kYes};
            QTest::keyClick(w->cmdSend, Qt::Key_Return);
            closed = !w->isVisible();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(closed);
        QVERIFY(f.boxes.empty());
        QVERIFY(server.messages().empty());
    }

    void tabMovesThroughTheWindowInOrder() {
        SmtpServer server;
        GuiFixture f;
        startAndRun(f, server.url());
        QStringList logOrder, rtfOrder;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QVERIFY(activate(w));
            // The default focus is on Close, which Enter presses.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmdClose));
            auto walk = [&](QStringList& order) {
                w->txtTo->setFocus();
                for (int i = 0; i < 9 && QApplication::focusWidget(); ++i) {
                    order << QApplication::focusWidget()->objectName();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
            };
            walk(logOrder);
            w->tabAttachments->setCurrentIndex(1);
            walk(rtfOrder);
            // Close's access key closes.
            QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!w->isVisible());
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        const QStringList head{"txtTo", "txtSubject", "txtBody", "qt_tabwidget_tabbar"};
        const QStringList tail{"chkHide", "cmdSend", "cmdClose", "txtTo"};
        QCOMPARE(logOrder, head + QStringList{"txtAttachment"} + tail);
        QCOMPARE(rtfOrder, head + QStringList{"rtbAttachment"} + tail);
    }

    void beforeAnyLogTheNoteTakesThePlaceOfTheTabs() {
        SmtpServer server;
        GuiFixture f("noprocessing");
        f.writeSettings({{"Mail", "SmtpUrl", server.url()}});
        f.start();
        bool checked = false;
        whenShown<frmEmailPreview>([&](frmEmailPreview* w) {
            QCOMPARE(w->tabAttachments->count(), 0);
            QVERIFY(!w->tabAttachments->isVisibleTo(w));
            QVERIFY(w->lblNoAttachments->isVisibleTo(w));
            QCOMPARE(w->lblNoAttachments->text(), QString::fromStdString(w->presenter().attachmentsNote()));
            QVERIFY(w->lblNoAttachments->text().startsWith("No attachments"));
            checked = true;
            w->cmdClose->click();
        });
        action(f.mainWindow(), "mnuEmailPreview")->trigger();
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestEmailPreview)
#include "tst_frmEmailPreview.moc"
