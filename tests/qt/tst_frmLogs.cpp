// The logs list window: its grid, its buttons, and the viewers it opens.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <functional>

#include "core/app.h"
#include "qt/frmLogDetails.h"
#include "qt/frmLogs.h"
#include "qt/frmMain.h"
#include "qt/frmSession.h"
#include "qt/log_text_qt.h"
#include "qt/support/twips_qt.h"
#include "support/qt/gui_fixture.h"

using namespace nimbrel;
using nimbrel::test::GuiFixture;
using nimbrel::test::toolbarButton;
using nimbrel::test::whenShown;
using nimbrel::test::writeFile;

namespace {
struct Fixture : GuiFixture {
    Fixture() {
        prime();
        std::filesystem::create_directories(logs());
    }
    std::string log(const std::string& name, const std::string& bytes = "== Log ==\r\n") {
        writeFile(logs() + "/" + name, bytes);
        return logs() + "/" + name;
    }
};

QString cell(frmLogs& w, int row, int column) {
    return w.grdLogs->model()->index(row, column).data().toString();
}
}  // namespace

class TestLogs : public QObject {
    Q_OBJECT

private slots:
    void gridHeaderWidthsAndNewestFirst() {
        Fixture f;
        const auto jan = f.log("NB-20260110-090000.log", std::string(5000, 'x'));
        const auto mar = f.log("NB-20260305-090000.LOG");
        const auto feb = f.log("NB-20260214-090000.log");
        f.log("NB-20260214-090000.rtf");
        f.log("nb-20260401-090000.log");
        frmLogs w(f.app);
        QCOMPARE(w.windowTitle(), QString("Logs"));
        auto* model = w.grdLogs->model();
        QCOMPARE(model->columnCount(), 4);
        QStringList headers;
        for (int c = 0; c < 4; ++c) headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"#", "Date", "Filename", "Size"}));
        QCOMPARE(w.grdLogs->columnWidth(0), twips::toPixelsX(1000));
        QCOMPARE(w.grdLogs->columnWidth(1), twips::toPixelsX(2500));
        QCOMPARE(w.grdLogs->columnWidth(2), twips::toPixelsX(frmLogs::kGridWidth - 1000 - 2500 - 1000 - 353));
        QCOMPARE(w.grdLogs->columnWidth(3), twips::toPixelsX(1000));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(cell(w, 0, 2), QString::fromStdString(mar));
        QCOMPARE(cell(w, 1, 2), QString::fromStdString(feb));
        QCOMPARE(cell(w, 2, 2), QString::fromStdString(jan));
        QCOMPARE(cell(w, 0, 0) + cell(w, 1, 0) + cell(w, 2, 0), QString("123"));
        QCOMPARE(cell(w, 2, 3), QString("5 kb"));
        // The first log is selected, from the date to the last column; the number column never is.
        QCOMPARE(w.grdLogs->selectionModel()->currentIndex().row(), 0);
        QVERIFY(w.grdLogs->selectionModel()->isSelected(model->index(0, 2)));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable));
        QVERIFY(toolbarButton(w.Toolbar, "Open")->isEnabled());
        QVERIFY(toolbarButton(w.Toolbar, "Clear")->isEnabled());
        QStringList keys;
        for (QAction* a : w.Toolbar->actions()) {
            keys << a->text();
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(keys, QStringList({"Open", "Current", "Compare", "Clear", "Close"}));
        QVERIFY(f.boxes.empty());
    }

    void emptyFolderShowsTheEmptyGrid() {
        Fixture f;
        f.log("NB-20260214-090000.rtf");
        frmLogs w(f.app);
        QCOMPARE(w.grdLogs->model()->rowCount(), 0);
        QCOMPARE(w.grdLogs->model()->headerData(2, Qt::Horizontal).toString(), QString("Filename"));
        QVERIFY(!toolbarButton(w.Toolbar, "Open")->isEnabled());
        QVERIFY(!toolbarButton(w.Toolbar, "Clear")->isEnabled());
        QVERIFY(toolbarButton(w.Toolbar, "Current")->isEnabled());
        QVERIFY(toolbarButton(w.Toolbar, "Close")->isEnabled());
    }

    void doubleClickOpensThatLog() {
        Fixture f;
        f.log("NB-20260110-090000.log", "January log\r\n");
        f.log("NB-20260214-090000.log", "February log\r\n");
        frmLogs w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString shownFile, shownText, title;
        whenShown<frmLogDetails>([&](frmLogDetails* viewer) {
            title = viewer->windowTitle();
            shownFile = viewer->lblFile->text();
            QTRY_VERIFY(viewer->txtLog->loaded());
            shownText = viewer->txtLog->logText();
            viewer->findChild<QAction*>("ToolbarClose")->trigger();
        });
        const QModelIndex second = w.grdLogs->model()->index(1, 2);
        const QRect r = w.grdLogs->visualRect(second);
        QVERIFY(r.isValid());
        // A double-click is a click followed by the double-click event, as the system delivers it.
        QTest::mouseClick(w.grdLogs->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.grdLogs->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(title, QString("Log Details"));
        QCOMPARE(shownFile, QString::fromStdString(f.logs() + "/NB-20260110-090000.log"));
        QCOMPARE(shownText, QString("January log\n"));
        QCOMPARE(QString::fromStdString(f.app.selectedLogPath), shownFile);
        QVERIFY(w.isVisible());
    }

    void currentOpensTheSessionViewer() {
        Fixture f;
        f.app.run.log.append("Session Log\r\nBenutzer\t: Jürgen\r\n");
        frmLogs w(f.app);
        w.show();
        QString title, text, status;
        whenShown<frmSession>([&](frmSession* viewer) {
            title = viewer->windowTitle();
            QTRY_VERIFY(viewer->txtLog->loaded());
            text = viewer->txtLog->logText();
            status = viewer->StatusBar->currentMessage();
            viewer->findChild<QAction*>("ToolbarClose")->trigger();
        });
        toolbarButton(w.Toolbar, "Current")->trigger();
        QCOMPARE(title, QString("Session Details"));
        QCOMPARE(text, QString::fromUtf8("Session Log\nBenutzer\t: Jürgen\n"));
        QCOMPARE(status, QString("Ready"));
    }

    void clearAskedNoKeepsEverything() {
        Fixture f;
        f.log("NB-20260110-090000.log");
        f.log("NB-20260110-090000.rtf");
        frmLogs w(f.app);
        f.answers = {answer::kNo};
        toolbarButton(w.Toolbar, "Clear")->trigger();
        QCOMPARE(f.boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(f.boxes[0].text),
                 QString("Are you sure you wish to delete the logs?"));
        QCOMPARE(w.grdLogs->model()->rowCount(), 1);
        QVERIFY(test::exists(f.logs() + "/NB-20260110-090000.rtf"));
    }

    // The real box: No is its default, so one Enter keeps every log; its icon and texts are the warning's.
    void clearsQuestionAnsweredByEnterKeepsTheLogs() {
        Fixture f;
        f.log("NB-20260110-090000.log");
        f.ui.setMessageBoxHandler(nullptr);
        frmLogs w(f.app);
        QString text, title, defaultCaption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        test::whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        toolbarButton(w.Toolbar, "Clear")->trigger();
        QCOMPARE(text, QString("Are you sure you wish to delete the logs?"));
        QCOMPARE(title, QString("Warning"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(defaultCaption, QString("&No"));
        QCOMPARE(w.grdLogs->model()->rowCount(), 1);
        QVERIFY(test::exists(f.logs() + "/NB-20260110-090000.log"));
    }

    void clearAskedYesDeletesAndDisables() {
        Fixture f;
        f.log("NB-20260110-090000.log");
        f.log("NB-20260110-090000.rtf");
        f.log("keep.txt");
        frmLogs w(f.app);
        f.answers = {answer::kYes};
        toolbarButton(w.Toolbar, "Clear")->trigger();
        QCOMPARE(w.grdLogs->model()->rowCount(), 0);
        QVERIFY(!toolbarButton(w.Toolbar, "Open")->isEnabled());
        QVERIFY(!toolbarButton(w.Toolbar, "Clear")->isEnabled());
        QCOMPARE(test::listNames(f.logs()), std::vector<std::string>{"keep.txt"});
    }

    void closeClosesIt() {
        Fixture f;
        frmLogs w(f.app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        toolbarButton(w.Toolbar, "Close")->trigger();
        QVERIFY(!w.isVisible());
    }

    void theMainWindowsLogsItemOpensTheList() {
        GuiFixture f;
        f.start();
        frmMain* main = f.mainWindow();
        QAction* logs = main->findChild<QAction*>("mnuLogs");
        QVERIFY(logs && logs->isEnabled());
        QString title;
        whenShown<frmLogs>([&](frmLogs* list) {
            title = list->windowTitle();
            list->accept();
        });
        logs->trigger();
        QCOMPARE(title, QString("Logs"));
    }

    void manyLogsAreListed() {
        Fixture f;
        for (int i = 0; i < 10000; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "NB-2026%04d-000000.log", i);
            f.log(name, "x");
        }
        frmLogs w(f.app);
        QCOMPARE(w.grdLogs->model()->rowCount(), 10000);
        QCOMPARE(cell(w, 0, 2), QString::fromStdString(f.logs() + "/NB-20269999-000000.log"));
        QCOMPARE(cell(w, 9999, 0), QString("10000"));
    }
};

QTEST_MAIN(TestLogs)
#include "tst_frmLogs.moc"
