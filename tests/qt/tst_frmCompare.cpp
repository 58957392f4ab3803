// The compare window, opened from the logs list, and the main window's count of changes after a run.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "qt/frmCompare.h"
#include "qt/frmLogs.h"
#include "qt/frmMain.h"
#include "support/qt/gui_fixture.h"

using namespace nimbrel;
using nimbrel::test::GuiFixture;
using nimbrel::test::readFile;
using nimbrel::test::toolbarButton;
using nimbrel::test::whenShown;
using nimbrel::test::writeFile;

namespace {
const std::string kGolden = readFile(NIMBREL_TEST_FIXTURES_DIR "/golden/NB-run.log");

std::string changed(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct Fixture : GuiFixture {
    std::string older, newer;
    Fixture() {
        prime();
        std::filesystem::create_directories(logs());
        older = logs() + "/NB-20261223-093015.log";
        newer = logs() + "/NB-20261224-093015.log";
        writeFile(older, kGolden);
        writeFile(newer, changed(changed(kGolden, "Total Memory\t\t: 8.00 GB", "Total Memory\t\t: 16.0 GB"),
                                 "Computer Name\t\t: TESTPC", "Computer Name\t\t: TESTPC2"));
    }
};

}  // namespace

class tst_frmCompare : public QObject {
    Q_OBJECT
private slots:
    void showsTheDifferencesGroupedBySection() {
        Fixture f;
        frmCompare w(f.app, f.older, f.newer);
        QCOMPARE(w.windowTitle(), QString("Compare Logs"));
        QCOMPARE(w.lblOlder->text(), QString("Older: NB-20261223-093015.log"));
        QCOMPARE(w.lblNewer->text(), QString("Newer: NB-20261224-093015.log"));
        QCOMPARE(w.tvwDifferences->topLevelItemCount(), 2);
        QTreeWidgetItem* computer = w.tvwDifferences->topLevelItem(0);
        QCOMPARE(computer->text(0), QString("Computer Details"));
        QCOMPARE(computer->child(0)->text(0), QString("Computer Name"));
        QCOMPARE(computer->child(0)->text(1), QString("TESTPC"));
        QCOMPARE(computer->child(0)->text(2), QString("TESTPC2"));
        QCOMPARE(w.tvwDifferences->topLevelItem(1)->child(0)->text(0),
                 QString("Physical Memory / Total Memory"));
        QCOMPARE(w.lblSummary->text(), QString("2 differences."));
        w.chkShowAll->setChecked(true);
        QCOMPARE(w.lblSummary->text(), QString("2 differences."));  // the two logs share their date
        QVERIFY(f.boxes.empty());
    }

    // A long value: its column takes the room the others leave (a cut text shows whole in its tool tip);
    // the box has an access key.
    void theColumnsAreSizedToTheirTextsWithinTheWindow() {
        Fixture f;
        const std::string longValue =
            "WORKSTATION-IN-THE-ACCOUNTS-OFFICE-ON-THE-SECOND-FLOOR-BESIDE-THE-PRINTER-ROOM";
        writeFile(f.older, changed(kGolden, "Computer Name\t\t: TESTPC", "Computer Name\t\t: " + longValue));
        frmCompare w(f.app, f.older, f.newer);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeWidget* list = w.tvwDifferences;
        QTreeWidgetItem* row = nullptr;
        for (int s = 0; s < list->topLevelItemCount(); ++s)
            for (int r = 0; r < list->topLevelItem(s)->childCount(); ++r)
                if (list->topLevelItem(s)->child(r)->text(0) == "Computer Name")
                    row = list->topLevelItem(s)->child(r);
        QVERIFY(row);
        const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(longValue));
        int total = 0;
        for (int c = 0; c < 3; ++c) total += list->columnWidth(c);
        QVERIFY2(list->columnWidth(1) > needed,
                 qPrintable(QString("%1 of %2").arg(list->columnWidth(1)).arg(list->viewport()->width())));
        QVERIFY(total <= list->viewport()->width() + 1);
        QCOMPARE(row->toolTip(1), QString::fromStdString(longValue));
        QCOMPARE(w.chkShowAll->text(), QString("&Include rows that change on every run"));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(w.chkShowAll->isChecked());
    }

    void aFileThatIsNotALogIsSaidInTheWindow() {
        Fixture f;
        writeFile(f.newer, "{\\rtf1 not the text}");
        frmCompare w(f.app, f.older, f.newer);
        QCOMPARE(w.tvwDifferences->topLevelItemCount(), 0);
        QVERIFY(w.lblSummary->text().startsWith("The logs cannot be compared: "));
        QVERIFY(!w.chkShowAll->isEnabled());
    }

    void theLogsListComparesTheTwoSelectedRows() {
        Fixture f;
        writeFile(f.logs() + "/NB-20261222-093015.log", kGolden);
        frmLogs w(f.app);
        QVERIFY(toolbarButton(w.Toolbar, "Compare")->isEnabled());  // the newest, with the one before it
        auto* sel = w.grdLogs->selectionModel();
        sel->select(w.grdLogs->model()->index(2, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(w.logs().selectedRows(), (std::vector<int>{0, 2}));
        sel->select(w.grdLogs->model()->index(1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(!toolbarButton(w.Toolbar, "Compare")->isEnabled());  // three rows
        sel->select(w.grdLogs->model()->index(1, 1),
                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QVERIFY(toolbarButton(w.Toolbar, "Compare")->isEnabled());
        bool shown = false;
        whenShown<frmCompare>([&](frmCompare* c) {
            shown = true;
            QCOMPARE(c->lblOlder->text(), QString("Older: NB-20261222-093015.log"));
            QCOMPARE(c->lblNewer->text(), QString("Newer: NB-20261224-093015.log"));
            QCOMPARE(c->tvwDifferences->topLevelItemCount(), 2);
            toolbarButton(c->Toolbar, "Close")->trigger();
        });
        toolbarButton(w.Toolbar, "Compare")->trigger();
        QVERIFY(shown);
        QVERIFY(f.boxes.empty());
    }

    void theMainWindowCountsTheChangesSinceTheLastLog() {
        GuiFixture f;
        std::filesystem::create_directories(f.logs());
        writeFile(f.logs() + "/NB-20200101-000000.log", kGolden);
        f.start();
        auto* first = f.mainWindow()->findChild<QLabel*>("StatusBarPanel1");
        auto* second = f.mainWindow()->findChild<QLabel*>("StatusBarPanel2");
        QVERIFY(first && second);
        QTRY_COMPARE(first->text(), QString("Ready"));
        QTRY_VERIFY(second->text().endsWith(" changes since the last log"));
        QVERIFY(!second->isHidden());
    }
};

QTEST_MAIN(tst_frmCompare)
#include "tst_frmCompare.moc"
