// The update window under Qt's offscreen platform, against the test server over HTTPS with a
// certificate the test makes and trusts explicitly.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/app.h"
#include "core/app_config.h"
#include "qt/frmMain.h"
#include "qt/frmUpdates.h"
#include "support/http_server.h"
#include "support/qt/gui_fixture.h"
#include "support/tls_certificate.h"

using nimbrel::frmUpdates;
using nimbrel::test::GuiFixture;
using nimbrel::test::HttpServer;
using nimbrel::test::TlsCertificate;
using nimbrel::test::whenModalShown;
namespace fs = std::filesystem;

namespace {

const char* const kFeedPath = "/index.php?option=com_ars&view=update&task=stream&format=xml&id=28";
const char* const kInstallerPath = "/arsrepo/nb/nb-setup-2018.1.0.60.exe";
const char* const kChangeLog = "Release 2018.1.0.60\r\n- The report opens faster.\r\n";

std::string feedFor(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates>\n  <update>\n    <name>Nimbrel</name>\n"
           "    <version>" +
           version + "</version>\n  </update>\n</updates>\n";
}

std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + 5) % 256);
    return s;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> list;
    for (const auto& e : fs::directory_iterator(folder)) list.push_back(e.path().filename().string());
    return list;
}

QAction* download(frmUpdates& w) { return w.findChild<QAction*>("ToolbarDownload"); }

// The vendor's server over HTTPS, the window over it, and a folder for the download.
struct Fixture {
    TlsCertificate cert;
    std::unique_ptr<HttpServer> server;
    GuiFixture gui;
    std::unique_ptr<frmUpdates> window;
    std::string folder;

    Fixture(const std::string& feed, std::vector<HttpServer::Route> installer = {}, int feedStatus = 200) {
        std::vector<HttpServer::Route> routes{{.path = kFeedPath, .status = feedStatus, .body = feed},
                                              {.path = "/changelogs/nb-changelog.txt", .body = kChangeLog}};
        for (auto& r : installer) {
            r.path = kInstallerPath;
            routes.push_back(r);
        }
        server = std::make_unique<HttpServer>(routes, std::string(),
                                              nimbrel::test::ServerTls{cert.certFile(), cert.keyFile()});
        gui.prime();
        gui.app.config.vendorUrl = server->baseUrl();
        gui.app.config.caFile = cert.certFile();
        folder = gui.dir.file("downloads");
        fs::create_directories(folder);
    }
    frmUpdates& open() {
        window = std::make_unique<frmUpdates>(gui.app, "2018.1.0.52");
        window->show();
        return *window;
    }
    std::string target() const { return folder + "/nb-setup-2018.1.0.60.exe"; }
};

// Answers the save dialog once it shows: the proposed name goes into `proposed`, and the dialog is
// accepted with `path` (or cancelled when path is empty).
void answerSaveDialog(QString* proposed, const std::string& path) {
    whenModalShown([proposed, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog, "the save dialog");
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList({"*.exe"}));
        if (proposed) *proposed = dialog->selectedFiles().value(0);
        if (path.empty()) {
            dialog->reject();
        } else {
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();  // as the Save button does
        }
    });
}

}  // namespace

class TestUpdates : public QObject {
    Q_OBJECT

private slots:
    void aNewerReleaseIsOfferedWithItsChangeLog() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000)}});
        frmUpdates& w = f.open();
        QCOMPARE(w.windowTitle(), QString("Update Check"));
        QCOMPARE(w.lblInstalled->text(), QString("&Installed Version:"));
        QCOMPARE(w.lblCurrent->text(), QString("Available Version:"));
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.lblIVersion->text(), QString("2018.1.0.52"));
        QCOMPARE(w.lblCVersion->text(), QString("2018.1.0.60"));
        QVERIFY(w.lblCVersion->font().bold());
        QCOMPARE(w.lblCVersion->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(w.lblUpdate->text(), QString("There is an update available for this product!"));
        QCOMPARE(w.lblWarning->text(),
                 QString("Installation of the update may require special access! You should NEVER attempt to "
                         "install a product update without checking with your IT support personnel."));
        QCOMPARE(w.rtbChangeLog->toPlainText(), QString(kChangeLog).replace("\r\n", "\n"));
        QVERIFY(w.rtbChangeLog->isVisible());
        QVERIFY(w.imgWarning->isVisible());
        QVERIFY(download(w)->isEnabled());
        QCOMPARE(w.status(), QString("Update available!"));
        QVERIFY(!w.ProgressBar->isVisible());
        QVERIFY(!download(w)->icon().isNull());
        QVERIFY(f.gui.boxes.empty());
    }

    void theInstallerArrivesWhole() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000)}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QString proposed;
        answerSaveDialog(&proposed, f.target());
        QList<int> progress;
        connect(w.ProgressBar, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        bool shownInStatusBar = false;
        connect(w.ProgressBar, &QProgressBar::valueChanged, this, [&] {
            shownInStatusBar =
                shownInStatusBar || (w.ProgressBar->isVisible() && w.StatusBar->isAncestorOf(w.ProgressBar));
        });
        download(w)->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QString("nb-setup-2018.1.0.60.exe"));
        QCOMPARE(w.status(), QString("Download completed!"));
        QCOMPARE(contents(f.target()), bytes(3000));
        QCOMPARE(names(f.folder), std::vector<std::string>{"nb-setup-2018.1.0.60.exe"});
        // valueChanged skips a value equal to the last one: 34, 68, 100 (and 100 again, unseen).
        QCOMPARE(progress, QList<int>({34, 68, 100}));
        QVERIFY(shownInStatusBar);
        QVERIFY(!w.ProgressBar->isVisible());
        QVERIFY(!download(w)->isEnabled());
        const auto sent = f.server->requests();
        QCOMPARE(sent.back().target, std::string(kInstallerPath));
        QCOMPARE(sent.back().header("Ranges"), std::string("bytes:0-"));
        // Then the offer of its folder, which the fixture's answer (No) declines.
        QCOMPARE(f.gui.boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(f.gui.boxes[0].title), QString("Download completed!"));
        QVERIFY(f.gui.fake.fs.shownInFileManager.empty());
    }

    // Yes to the offer: the file manager on the installer's folder, the installer selected.
    void afterTheDownloadItsFolderOpensWithTheInstallerSelected() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000)}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        answerSaveDialog(nullptr, f.target());
        f.gui.answers = {nimbrel::answer::kYes};
        download(w)->trigger();
        QCOMPARE(w.status(), QString("Download completed!"));
        QCOMPARE(f.gui.boxes.size(), size_t(1));
        QVERIFY(QString::fromStdString(f.gui.boxes[0].text).startsWith("The installer was saved as "));
        QCOMPARE(f.gui.fake.fs.shownInFileManager, std::vector<std::string>{f.target()});
    }

    void noUpdateWhenTheFeedNamesTheSameRelease() {
        Fixture f(feedFor("2018.1.0.52"));
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.lblCVersion->text(), QString("No update available"));
        QVERIFY(!download(w)->isEnabled());
        QVERIFY(!w.rtbChangeLog->isVisible());
        QVERIFY(!w.imgWarning->isVisible());
        QCOMPARE(w.status(), QString("Ready"));
        QCOMPARE(f.server->requests().size(), size_t(1));
    }

    void aReleaseWithMoreDigitsIsNewer() {
        Fixture f(feedFor("2018.1.0.100"));
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.lblCVersion->text(), QString("2018.1.0.100"));
        QCOMPARE(w.status(), QString("Update available!"));
    }

    void aFeedThatIsNotXmlOrNotThereIsAnError_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("NotXml") << QByteArray("<html><body>Down for maintenance") << 200 << false;
        QTest::newRow("Doctype") << QByteArray(
                                        "<!DOCTYPE updates [<!ENTITY v \"2018.1.0.60\">]>"
                                        "<updates><update><version>&v;</version></update></updates>")
                                 << 200 << false;
        QTest::newRow("NotFound") << QByteArray("<updates/>") << 404 << false;
        QTest::newRow("Unreachable") << QByteArray() << 200 << true;
    }
    void aFeedThatIsNotXmlOrNotThereIsAnError() {
        QFETCH(QByteArray, feed);
        QFETCH(int, status);
        QFETCH(bool, unreachable);
        Fixture f(feed.toStdString(), {}, status);
        if (unreachable) f.gui.app.config.vendorUrl = nimbrel::test::refusedUrl();
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.lblCVersion->text(), QString("Error connecting!"));
        QVERIFY(w.lblCVersion->font().bold());
        QCOMPARE(w.status(), QString("Error connecting!"));
        QCOMPARE(
            w.lblWarning->text(),
            QString("We encountered an unexpected error while trying to identify the available release of "
                    "the product.\r\n\r\nPlease try again later"));
        QVERIFY(!download(w)->isEnabled());
        QVERIFY(f.gui.boxes.empty());
    }

    void anInstallerWithoutContentLengthIsInvalid() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000), .contentLength = false}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        answerSaveDialog(nullptr, f.target());
        download(w)->trigger();
        QCOMPARE(w.status(), QString("Invalid File!"));
        QVERIFY(names(f.folder).empty());
    }

    void aTransferCutShortLeavesNoFile() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(1500), .headers = {{"Content-Length", "3000"}}}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        answerSaveDialog(nullptr, f.target());
        download(w)->trigger();
        QVERIFY2(w.status().startsWith("Download failed!"), qPrintable(w.status()));
        QVERIFY2(w.status().endsWith("1500 of 3000 bytes arrived."), qPrintable(w.status()));
        QVERIFY(names(f.folder).empty());
        QVERIFY(download(w)->isEnabled());
    }

    void aCertificateNotTrustedWritesNothing() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000)}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.status(), QString("Update available!"));
        TlsCertificate other;
        f.gui.app.config.caFile = other.certFile();
        answerSaveDialog(nullptr, f.target());
        download(w)->trigger();
        QVERIFY2(w.status().startsWith("Download failed!"), qPrintable(w.status()));
        QVERIFY(names(f.folder).empty());
        QCOMPARE(f.server->requests().size(), size_t(3));  // the installer was never asked for
    }

    void aCertificateNotTrustedGivesTheFeedError() {
        Fixture f(feedFor("2018.1.0.60"));
        TlsCertificate other;
        f.gui.app.config.caFile = other.certFile();
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        QCOMPARE(w.status(), QString("Error connecting!"));
        QVERIFY(f.server->requests().empty());
    }

    void aCancelledDialogLeavesTheWindowAsItWas() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(3000)}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        answerSaveDialog(nullptr, "");
        download(w)->trigger();
        QCOMPARE(w.status(), QString("Update available!"));
        QVERIFY(download(w)->isEnabled());
        QVERIFY(!w.ProgressBar->isVisible());
        QVERIFY(names(f.folder).empty());
        QCOMPARE(f.server->requests().size(), size_t(3));
    }

    void closingDuringTheDownloadStopsItAndRemovesTheTemporaryFile() {
        Fixture f(feedFor("2018.1.0.60"), {{.body = bytes(200000), .stallAfter = 4096}});
        frmUpdates& w = f.open();
        QTRY_VERIFY(w.loaded());
        answerSaveDialog(nullptr, f.target());
        // While the transfer stalls the window still answers: a timer's event arrives, and closes it
        // once the first bytes are in the temporary file.
        bool sawTemporaryFile = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (const auto& name : names(f.folder))
                if (name.ends_with(".part") && fs::file_size(f.folder + "/" + name) >= 4096)
                    sawTemporaryFile = true;
            if (sawTemporaryFile) w.findChild<QAction*>("ToolbarClose")->trigger();
        });
        closer.start(20);
        download(w)->trigger();  // returns once the transfer has stopped
        closer.stop();
        QVERIFY(sawTemporaryFile);
        QVERIFY(!w.isVisible());
        QVERIFY(names(f.folder).empty());
        QVERIFY(!w.presenter().transferring());
    }

    void theMenuItemOpensTheWindowWithItsStatusTexts() {
        GuiFixture f("noprocessing");
        f.start();
        nimbrel::frmMain* w = f.mainWindow();
        QAction* item = w->findChild<QAction*>("mnuUpdates");
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        QString statusWhileOpen;
        QString title;
        whenModalShown([&](QWidget* window) {
            statusWhileOpen = w->status();
            title = window->windowTitle();
            window->findChild<QAction*>("ToolbarClose")->trigger();
        });
        item->trigger();
        QCOMPARE(title, QString("Update Check"));
        QCOMPARE(statusWhileOpen, QString("Checking for updates ..."));
        QCOMPARE(w->status(), QString("Ready"));
    }
};

QTEST_MAIN(TestUpdates)
#include "tst_frmUpdates.moc"
