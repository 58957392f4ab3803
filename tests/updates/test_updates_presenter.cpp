// The update window's logic against a real HTTP(S) server on 127.0.0.1, with a recording view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/app_config.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"
#include "support/http_server.h"
#include "support/tls_certificate.h"
#include "updates/updates_presenter.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::HttpServer;
using nimbrel::test::TlsCertificate;
namespace fs = std::filesystem;

namespace {

const char* const kFeedPath = "/index.php?option=com_ars&view=update&task=stream&format=xml&id=28";
const char* const kChangeLogPath = "/changelogs/nb-changelog.txt";

std::string feedFor(const std::string& version) {
    return "<?xml version=\"1.0\"?><updates><update><version>" + version + "</version></update></updates>";
}

std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) % 251);
    return s;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in for the XML reader of the front end: the text between <version> and </version> of a
// document that begins with '<'. The real reader has tests of its own.
struct FakeFeedReader : updates::UpdateFeedReader {
    mutable std::vector<std::string> documents;
    updates::FeedReading parse(std::string_view doc) const override {
        documents.emplace_back(doc);
        updates::FeedReading r;
        r.parsed = !doc.empty() && doc.front() == '<';
        const size_t b = doc.find("<version>"), e = doc.find("</version>");
        if (r.parsed && b != std::string_view::npos && e != std::string_view::npos)
            r.version = std::string(doc.substr(b + 9, e - b - 9));
        return r;
    }
};

struct RecordingView : UpdatesView {
    std::string installed, available, headline, warning, changeLog;
    bool bold = false, red = false, warningPicture = true, changeLogVisible = true, downloadEnabled = true;
    bool progressVisible = false;
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::vector<std::pair<std::string, std::string>> dialogs;  // proposed name, pattern
    std::optional<std::string> savePath;                       // the dialog's answer
    int unloads = 0;
    std::function<void()> onProgress;

    void setInstalledVersion(const std::string& t) override { installed = t; }
    void setAvailableVersion(const std::string& t, bool b, bool r) override {
        available = t;
        bold = b;
        red = r;
    }
    void setHeadline(const std::string& t) override { headline = t; }
    void setWarning(const std::string& t) override { warning = t; }
    void setWarningPictureVisible(bool v) override { warningPicture = v; }
    void setChangeLogVisible(bool v) override { changeLogVisible = v; }
    void appendChangeLog(const std::string& t) override { changeLog += t; }
    void setDownloadEnabled(bool e) override { downloadEnabled = e; }
    void setStatus(const std::string& t) override { statuses.push_back(t); }
    void setProgress(int p) override {
        progress.push_back(p);
        if (onProgress) onProgress();
    }
    void setProgressVisible(bool v) override { progressVisible = v; }
    std::optional<std::string> askSavePath(const std::string& name, const std::string& pattern) override {
        dialogs.emplace_back(name, pattern);
        return savePath;
    }
    void unload() override { ++unloads; }
    std::string status() const { return statuses.empty() ? std::string() : statuses.back(); }
};

struct Updates : AppFixture {
    FakeFeedReader reader;
    RecordingView view;
    std::unique_ptr<UpdatesPresenter> presenter;

    explicit Updates(const std::string& vendorUrl, const std::string& installed = "2018.1.0.52") {
        primeFacts();
        app.config.vendorUrl = vendorUrl;
        presenter = std::make_unique<UpdatesPresenter>(app, view, reader, installed);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() + "/downloads"))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string target() {
        fs::create_directories(dir.path() + "/downloads");
        return dir.path() + "/downloads/nb-setup-2018.1.0.60.exe";
    }
};

std::vector<HttpServer::Route> vendor(const std::string& feed, std::vector<HttpServer::Route> more = {}) {
    std::vector<HttpServer::Route> routes{{.path = kFeedPath, .body = feed},
                                          {.path = kChangeLogPath, .body = "2018.1.0.60\r\n- Faster.\r\n"}};
    routes.insert(routes.end(), more.begin(), more.end());
    return routes;
}

}  // namespace

TEST(UpdateFeedReader, ADocumentOverTheCapNeverReachesTheParser) {
    FakeFeedReader reader;
    const auto refused = reader.read("<" + std::string(updates::kMaxFeedBytes, 'x'));
    EXPECT_FALSE(refused.parsed);
    EXPECT_EQ(refused.error, updates::kFeedTooBig);
    EXPECT_TRUE(reader.documents.empty());
    EXPECT_TRUE(reader.read("<" + std::string(updates::kMaxFeedBytes - 1, 'x')).parsed);  // at the cap
    EXPECT_EQ(reader.documents.size(), 1u);
}

TEST(UpdatesAddresses, AreThePathsOfTheVendorsServerLowerCased) {
    EXPECT_EQ(updates::feedAddress("https://www.Brindleworks.example/", 28),
              std::string("https://www.Brindleworks.example") + kFeedPath);
    EXPECT_EQ(updates::changeLogAddress("https://www.Brindleworks.example"),
              "https://www.brindleworks.example/changelogs/nb-changelog.txt");
    EXPECT_EQ(updates::installerAddress("https://www.brindleworks.example", "2018.1.0.60-RC"),
              "https://www.brindleworks.example/arsrepo/nb/nb-setup-2018.1.0.60-rc.exe");
    EXPECT_EQ(updates::proposedFileName("2018.1.0.60"), "nb-setup-2018.1.0.60.exe");
}

TEST(UpdatesProgress, RoundsHalvesToEven) {
    EXPECT_EQ(updates::roundedPercent(1024, 3000), 34);
    EXPECT_EQ(updates::roundedPercent(2048, 3000), 68);
    EXPECT_EQ(updates::roundedPercent(3000, 3000), 100);
    EXPECT_EQ(updates::roundedPercent(1, 200), 0);  // 0.5
    EXPECT_EQ(updates::roundedPercent(3, 200), 2);  // 1.5
    EXPECT_EQ(updates::roundedPercent(5, 200), 2);  // 2.5
    EXPECT_EQ(updates::roundedPercent(1, 8), 12);   // 12.5
    EXPECT_EQ(updates::roundedPercent(3, 8), 38);   // 37.5
    EXPECT_EQ(updates::roundedPercent(0, 0), 0);
}

TEST(UpdatesContentLength, IsANumberOrZero) {
    EXPECT_EQ(updates::contentLength("3000"), 3000u);
    EXPECT_EQ(updates::contentLength(" 3000 "), 3000u);
    EXPECT_EQ(updates::contentLength(""), 0u);
    EXPECT_EQ(updates::contentLength("abc"), 0u);
    EXPECT_EQ(updates::contentLength("-5"), 0u);
    EXPECT_EQ(updates::contentLength("30x"), 0u);
    EXPECT_EQ(updates::contentLength("99999999999999999999999"), 0u);
}

TEST(UpdatesStateText, IsTheTransferControlsTextForEachState) {
    EXPECT_EQ(UpdatesPresenter::stateText(1, 0, ""), " Looking up IP address of host computer");
    EXPECT_EQ(UpdatesPresenter::stateText(2, 0, ""), "IP address found");
    EXPECT_EQ(UpdatesPresenter::stateText(3, 0, ""), "Attempting to connect to Host");
    EXPECT_EQ(UpdatesPresenter::stateText(4, 0, ""), "Connected");
    EXPECT_EQ(UpdatesPresenter::stateText(5, 0, ""), "Making Request");
    EXPECT_EQ(UpdatesPresenter::stateText(6, 0, ""), "Request sent");
    EXPECT_EQ(UpdatesPresenter::stateText(7, 0, ""), "Chatting with Host...");
    EXPECT_EQ(UpdatesPresenter::stateText(8, 0, ""), "Ready to download ...");
    EXPECT_EQ(UpdatesPresenter::stateText(9, 0, ""), "Disconnecting");
    EXPECT_EQ(UpdatesPresenter::stateText(10, 0, ""), "Disconnected");
    EXPECT_EQ(UpdatesPresenter::stateText(11, 404, "Not Found"), "Error 404 Not Found");
    EXPECT_EQ(UpdatesPresenter::stateText(12, 0, ""), "");
}

TEST(UpdatesPresenterTest, AnUnknownStateLeavesTheStatusAlone) {
    Updates u("http://127.0.0.1:9");
    u.presenter->Inet1_StateChanged(12);
    u.presenter->Inet1_StateChanged(0);
    EXPECT_TRUE(u.view.statuses.empty());
    u.presenter->Inet1_StateChanged(1);
    EXPECT_EQ(u.view.status(), " Looking up IP address of host computer");
}

TEST(UpdatesPresenterTest, ANewerReleaseShowsItsChangeLogAndTheWarning) {
    HttpServer server(vendor(feedFor("2018.1.0.60")));
    Updates u(server.baseUrl());
    u.view.changeLog = "Earlier text. ";
    u.presenter->Form_Load();
    EXPECT_FALSE(u.presenter->feedError());
    EXPECT_EQ(u.view.installed, "2018.1.0.52");
    EXPECT_EQ(u.view.available, "2018.1.0.60");
    EXPECT_TRUE(u.view.bold);
    EXPECT_TRUE(u.view.red);
    EXPECT_EQ(u.view.headline, "There is an update available for this product!");
    EXPECT_EQ(u.view.warning,
              "Installation of the update may require special access! You should NEVER attempt to install a "
              "product update without checking with your IT support personnel.");
    EXPECT_EQ(u.view.changeLog, "Earlier text. 2018.1.0.60\r\n- Faster.\r\n");
    EXPECT_TRUE(u.view.changeLogVisible);
    EXPECT_TRUE(u.view.downloadEnabled);
    EXPECT_FALSE(u.view.progressVisible);
    ASSERT_FALSE(u.view.statuses.empty());
    EXPECT_EQ(u.view.statuses.front(), "Checking for updates ...");
    EXPECT_EQ(u.view.status(), "Update available!");
    // The POST's steps showed on the way.
    EXPECT_NE(
        std::find(u.view.statuses.begin(), u.view.statuses.end(), " Looking up IP address of host computer"),
        u.view.statuses.end());
    EXPECT_EQ(u.app.latestVersionText, "2018.1.0.60");
    EXPECT_EQ(u.reader.documents, std::vector<std::string>{feedFor("2018.1.0.60")});

    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, kFeedPath);
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].target, kChangeLogPath);
    EXPECT_EQ(sent[1].header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(sent[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[1].body, "");
    EXPECT_EQ(sent[2].method, "GET");
    EXPECT_EQ(sent[2].target, kChangeLogPath);
    EXPECT_TRUE(u.ui.boxes.empty());
}

namespace {
struct VersionCase {
    const char* name;
    const char* installed;
    const char* feed;
    bool available;
};
class UpdatesVersions : public testing::TestWithParam<VersionCase> {};
}  // namespace

TEST_P(UpdatesVersions, DecideTheState) {
    const VersionCase& c = GetParam();
    HttpServer server(vendor(feedFor(c.feed)));
    Updates u(server.baseUrl(), c.installed);
    u.presenter->Form_Load();
    EXPECT_FALSE(u.presenter->feedError());
    if (c.available) {
        EXPECT_EQ(u.view.status(), "Update available!");
        EXPECT_EQ(u.view.available, c.feed);
        EXPECT_TRUE(u.view.downloadEnabled);
        EXPECT_TRUE(u.view.changeLogVisible);
    } else {
        EXPECT_EQ(u.view.status(), "Ready");
        EXPECT_EQ(u.view.available, "No update available");
        EXPECT_FALSE(u.view.bold);
        EXPECT_FALSE(u.view.downloadEnabled);
        EXPECT_FALSE(u.view.changeLogVisible);
        EXPECT_FALSE(u.view.warningPicture);
        EXPECT_EQ(u.view.changeLog, "");
        EXPECT_EQ(server.requests().size(), 1u);  // the feed only
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UpdatesVersions,
                         testing::Values(VersionCase{"Newer", "2018.1.0.52", "2018.1.0.60", true},
                                         VersionCase{"Equal", "2018.1.0.52", "2018.1.0.52", false},
                                         VersionCase{"MoreDigits", "2018.1.0.52", "2018.1.0.100", true},
                                         VersionCase{"Older", "2018.1.0.100", "2018.1.0.52", false},
                                         VersionCase{"EmptyVersion", "2018.1.0.52", "", false}),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {
struct FeedErrorCase {
    const char* name;
    int status;
    const char* body;
    bool tooBig;
};
class UpdatesFeedErrors : public testing::TestWithParam<FeedErrorCase> {};
}  // namespace

TEST_P(UpdatesFeedErrors, GiveTheErrorState) {
    const FeedErrorCase& c = GetParam();
    const std::string body = c.tooBig ? "<" + std::string(updates::kMaxFeedBytes, 'x') : c.body;
    HttpServer server({{.path = kFeedPath, .status = c.status, .body = body}});
    Updates u(server.baseUrl());
    u.presenter->Form_Load();
    EXPECT_TRUE(u.presenter->feedError());
    EXPECT_EQ(u.view.available, "Error connecting!");
    EXPECT_TRUE(u.view.bold);
    EXPECT_FALSE(u.view.red);
    EXPECT_EQ(u.view.warning,
              "We encountered an unexpected error while trying to identify the available release of the "
              "product.\r\n\r\nPlease try again later");
    EXPECT_FALSE(u.view.downloadEnabled);
    EXPECT_EQ(u.view.status(), "Error connecting!");
    EXPECT_TRUE(u.ui.boxes.empty());
    EXPECT_EQ(u.app.latestVersionText, "");
    EXPECT_EQ(server.requests().size(), 1u);  // the feed only
}

INSTANTIATE_TEST_SUITE_P(Table, UpdatesFeedErrors,
                         testing::Values(FeedErrorCase{"NotXml", 200, "Service unavailable", false},
                                         FeedErrorCase{"NotFound", 404, "<html>gone</html>", false},
                                         FeedErrorCase{"TooBig", 200, "", true},
                                         // A version is what becomes part of the save name and the address.
                                         FeedErrorCase{"PathInVersion", 200,
                                                       "<updates><update><version>9/../../evil</version>"
                                                       "</update></updates>",
                                                       false},
                                         FeedErrorCase{"BackslashInVersion", 200,
                                                       "<updates><update><version>9\\..\\evil</version>"
                                                       "</update></updates>",
                                                       false},
                                         FeedErrorCase{"WordsInVersion", 200,
                                                       "<updates><update><version>2019.1 beta</version>"
                                                       "</update></updates>",
                                                       false}),
                         [](const testing::TestParamInfo<FeedErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UpdatesPresenterTest, AnUnreachableServerGivesTheErrorState) {
    Updates u(nimbrel::test::refusedUrl());
    u.presenter->Form_Load();
    EXPECT_TRUE(u.presenter->feedError());
    EXPECT_EQ(u.view.status(), "Error connecting!");
}

TEST(UpdatesPresenterTest, AFeedWithoutTheVersionKeepsTheLatestVersionKnown) {
    HttpServer server(vendor("<updates><update/></updates>"));
    Updates u(server.baseUrl());
    u.app.latestVersionText = "2018.1.0.60";
    EXPECT_TRUE(u.presenter->CheckUpdate(28));
    EXPECT_EQ(u.app.latestVersionText, "2018.1.0.60");
}

TEST(UpdatesPresenterTest, AChangeLogThatCannotBeReadGoesToTheErrorReporter) {
    HttpServer server({{.path = kFeedPath, .body = feedFor("2018.1.0.60")}});  // no change log there
    Updates u(server.baseUrl());
    u.ui.answers = {answer::kIgnore};
    u.presenter->Form_Load();
    ASSERT_EQ(u.ui.boxes.size(), 1u);
    EXPECT_NE(u.ui.boxes[0].text.find("frmUpdates.ReadChangeLog"), std::string::npos) << u.ui.boxes[0].text;
    EXPECT_EQ(u.view.changeLog, "");  // not the server's error page
    EXPECT_EQ(u.view.status(), "Update available!");
}

// A server that sends a byte every 50 ms never stalls; the deadlines end it (here shortened).
TEST(UpdatesPresenterTest, AFeedThatDripsEndsAtItsDeadlineAsAnError) {
    HttpServer server({{.path = kFeedPath, .body = feedFor("2018.1.0.60"), .dripMs = 50}});
    Updates u(server.baseUrl());
    u.presenter->limits.feedDeadlineMs = 300;
    u.presenter->Form_Load();
    EXPECT_TRUE(u.presenter->feedError());
    EXPECT_EQ(u.view.status(), "Error connecting!");
    EXPECT_TRUE(u.reader.documents.empty());
}

TEST(UpdatesPresenterTest, AChangeLogThatDripsEndsAtItsDeadlineAndGoesToTheErrorReporter) {
    HttpServer server({{.path = kFeedPath, .body = feedFor("2018.1.0.60")},
                       {.path = kChangeLogPath, .body = std::string(200, 'x'), .method = "GET", .dripMs = 50},
                       {.path = kChangeLogPath, .body = "ok", .method = "POST"}});
    Updates u(server.baseUrl());
    u.presenter->limits.changeLogDeadlineMs = 300;
    u.ui.answers = {answer::kIgnore};
    u.presenter->Form_Load();
    ASSERT_EQ(u.ui.boxes.size(), 1u);
    EXPECT_NE(u.ui.boxes[0].text.find("frmUpdates.ReadChangeLog"), std::string::npos) << u.ui.boxes[0].text;
    EXPECT_NE(u.ui.boxes[0].text.find("Cannot read the change log"), std::string::npos) << u.ui.boxes[0].text;
    EXPECT_EQ(u.view.changeLog, "");
    EXPECT_EQ(u.view.status(), "Update available!");
}

// The download, after a check that found 2018.1.0.60.
struct Download : testing::Test {
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<Updates> u;
    void start(std::vector<HttpServer::Route> installer) {
        for (auto& r : installer) r.path = "/arsrepo/nb/nb-setup-2018.1.0.60.exe";
        server = std::make_unique<HttpServer>(vendor(feedFor("2018.1.0.60"), installer));
        u = std::make_unique<Updates>(server->baseUrl());
        u->presenter->Form_Load();
        ASSERT_EQ(u->view.status(), "Update available!");
        u->view.savePath = u->target();
    }
};

TEST_F(Download, WritesTheExactBytesInPiecesOf1024WithTheirProgress) {
    const std::string installer = bytes(3000);
    start({{.body = installer}});
    u->presenter->Toolbar_ButtonClick("Download");
    ASSERT_EQ(u->view.dialogs.size(), 1u);
    EXPECT_EQ(u->view.dialogs[0],
              std::make_pair(std::string("nb-setup-2018.1.0.60.exe"), std::string("*.exe")));
    EXPECT_EQ(u->view.progress, (std::vector<int>{0, 34, 68, 100, 100}));
    EXPECT_EQ(contents(u->target()), installer);
    EXPECT_EQ(u->files(), std::vector<std::string>{"nb-setup-2018.1.0.60.exe"});
    EXPECT_EQ(u->view.status(), "Download completed!");
    EXPECT_FALSE(u->view.downloadEnabled);
    EXPECT_FALSE(u->view.progressVisible);
    EXPECT_FALSE(u->ui.busyPointer);
    EXPECT_EQ(u->ui.beeps, 0);
    const auto sent = server->requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].target, "/arsrepo/nb/nb-setup-2018.1.0.60.exe");
    EXPECT_EQ(sent[3].header("Ranges"), "bytes:0-");
    // Then the offer of the installer's folder; answered otherwise than Yes, nothing opens.
    ASSERT_EQ(u->ui.boxes.size(), 1u);
    EXPECT_EQ(u->ui.boxes[0].text, "The installer was saved as " + u->target() +
                                       ".\r\n\r\nOpen its folder, with the installer selected?");
    EXPECT_EQ(u->ui.boxes[0].title, "Download completed!");
    EXPECT_EQ(u->ui.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(u->ui.boxes[0].icon, Icon::Question);
    EXPECT_TRUE(u->fake.fs.shownInFileManager.empty());
}

// Yes opens the file manager on the installer's folder with the installer selected; a file manager that
// cannot be started is said in the status bar, with the folder.
TEST_F(Download, YesToTheOfferShowsTheInstallerInTheFileManager) {
    for (const bool opens : {true, false}) {
        start({{.body = bytes(2000)}});
        u->fake.fs.fileManagerOpens = opens;
        u->ui.answers = {answer::kYes};
        u->presenter->Toolbar_ButtonClick("Download");
        ASSERT_EQ(u->ui.boxes.size(), 1u) << opens;
        EXPECT_EQ(u->fake.fs.shownInFileManager, std::vector<std::string>{u->target()});
        EXPECT_EQ(u->view.status(),
                  opens ? std::string("Download completed!")
                        : "Download completed! No file manager could be opened; the installer "
                          "is in " +
                              u->dir.path() + "/downloads.");
    }
}

// A download that did not complete offers nothing.
TEST_F(Download, AFailedDownloadOffersNoFolder) {
    start({{.status = 404}});
    u->presenter->Toolbar_ButtonClick("Download");
    EXPECT_TRUE(u->ui.boxes.empty());
    EXPECT_TRUE(u->fake.fs.shownInFileManager.empty());
}

namespace {
struct ChunkCase {
    const char* name;
    size_t size;
    std::vector<int> progress;
};
class DownloadChunks : public Download, public testing::WithParamInterface<ChunkCase> {};
}  // namespace

TEST_P(DownloadChunks, EndAfterAnEmptyPieceOrOneOfOneByte) {
    start({{.body = bytes(GetParam().size)}});
    u->presenter->DownloadIt();
    std::vector<int> expected{0};
    expected.insert(expected.end(), GetParam().progress.begin(), GetParam().progress.end());
    EXPECT_EQ(u->view.progress, expected);
    EXPECT_EQ(contents(u->target()), bytes(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadChunks,
                         testing::Values(ChunkCase{"ExactlyTwoPieces", 2048, {50, 100, 100}},
                                         ChunkCase{"LastPieceOfOneByte", 1025, {100, 100}},
                                         ChunkCase{"OneByte", 1, {100}}, ChunkCase{"Small", 10, {100, 100}}),
                         [](const testing::TestParamInfo<ChunkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Download, AnAnswerWithoutContentLengthIsAnInvalidFileAndWritesNothing) {
    start({{.body = bytes(3000), .contentLength = false}});
    u->presenter->DownloadIt();
    EXPECT_EQ(u->view.status(), "Invalid File!");
    EXPECT_EQ(u->ui.beeps, 1);
    EXPECT_TRUE(u->files().empty());
    EXPECT_EQ(u->view.progress, std::vector<int>{0});
    EXPECT_FALSE(u->ui.busyPointer);
}

TEST_F(Download, AConnectionThatClosesHalfWayLeavesNoFile) {
    start({{.body = bytes(1500), .headers = {{"Content-Length", "3000"}}}});
    u->presenter->DownloadIt();
    EXPECT_EQ(u->view.status().rfind("Download failed!", 0), 0u) << u->view.status();
    EXPECT_NE(u->view.status().find("1500 of 3000 bytes arrived."), std::string::npos) << u->view.status();
    EXPECT_TRUE(u->files().empty());
    // It may be tried again.
    EXPECT_TRUE(u->view.downloadEnabled);
    EXPECT_FALSE(u->view.progressVisible);
}

TEST_F(Download, AnInstallerUnderTheMinimumRateFailsAndLeavesNoFile) {
    start({{.body = bytes(200), .dripMs = 50}});  // 20 bytes a second
    u->presenter->limits.installerMinBytesPerSecond = 200;
    u->presenter->limits.stallMs = 1000;
    u->presenter->DownloadIt();
    EXPECT_EQ(u->view.status().rfind("Download failed!", 0), 0u) << u->view.status();
    EXPECT_NE(u->view.status().find("of 200 bytes arrived."), std::string::npos) << u->view.status();
    EXPECT_TRUE(u->files().empty());
    EXPECT_TRUE(u->view.downloadEnabled);
}

TEST_F(Download, AnErrorAnswerIsShownAndNotSaved) {
    start({{.status = 404, .body = "<html>Not here</html>"}});
    u->presenter->DownloadIt();
    EXPECT_EQ(u->view.status(), "Error 404 Not Found");
    EXPECT_TRUE(u->files().empty());
}

TEST_F(Download, ACancelledDialogDownloadsNothing) {
    start({{.body = bytes(3000)}});
    u->view.savePath.reset();
    const auto statuses = u->view.statuses;
    u->presenter->DownloadIt();
    EXPECT_EQ(u->view.dialogs.size(), 1u);
    EXPECT_EQ(server->requests().size(), 3u);  // no installer request
    EXPECT_EQ(u->view.statuses, statuses);
    EXPECT_TRUE(u->view.progress.empty());
    EXPECT_TRUE(u->view.downloadEnabled);
    EXPECT_FALSE(u->ui.busyPointer);
}

TEST_F(Download, ClosingTheWindowMidwayStopsItAndRemovesTheTemporaryFile) {
    start({{.body = bytes(300000), .stallAfter = 5000}});
    // The window closes once the first pieces are on disk.
    u->view.onProgress = [&] {
        if (u->view.progress.size() == 3) u->presenter->Form_Unload();
    };
    u->presenter->DownloadIt();
    EXPECT_TRUE(u->presenter->closing());
    // It had begun, and stopped long before the end.
    EXPECT_GE(u->view.progress.size(), 3u);
    EXPECT_LT(u->view.progress.back(), 5);
    EXPECT_EQ(u->view.status(), "Download cancelled.");
    EXPECT_TRUE(u->files().empty());
    EXPECT_FALSE(u->presenter->transferring());
}

TEST_F(Download, AFolderThatCannotBeWrittenGoesToTheErrorReporterAndLeavesNoFile) {
    start({{.body = bytes(3000)}});
    u->view.savePath = u->dir.path() + "/missing/nb-setup-2018.1.0.60.exe";
    u->ui.answers = {answer::kAbort};
    u->presenter->DownloadIt();
    ASSERT_EQ(u->ui.boxes.size(), 1u);
    EXPECT_NE(u->ui.boxes[0].text.find("frmUpdates.DownloadFile"), std::string::npos) << u->ui.boxes[0].text;
    EXPECT_FALSE(fs::exists(*u->view.savePath));
    EXPECT_FALSE(u->ui.busyPointer);
    EXPECT_FALSE(u->view.progressVisible);
}

namespace {
// A transfer that says it completed although fewer bytes came than its head announced, as a backend
// that does not check the length itself may.
struct ShortTransfer : platform::Http {
    platform::HttpResponse get(const std::string&, const platform::HttpOptions&) override { return {}; }
    platform::HttpResponse post(const std::string&, const std::string&,
                                const platform::HttpOptions&) override {
        return {};
    }
    platform::HttpStreamResult stream(const std::string&, const platform::HttpStreamRequest& r) override {
        platform::HttpStreamResult res;
        res.head.status = 200;
        res.head.reason = "OK";
        res.head.headers = {{"Content-Length", "3000"}};
        if (r.response && !r.response(res.head)) {
            res.stopped = true;
            return res;
        }
        const std::string body = bytes(1500);
        if (r.data && !r.data(body.data(), body.size())) {
            res.stopped = true;
            return res;
        }
        res.received = body.size();
        res.completed = true;
        return res;
    }
};
}  // namespace

TEST(UpdatesPresenterTest, AnInstallerThatEndsShortOfItsAnnouncedLengthIsNotSaved) {
    AppFixture f;
    ShortTransfer http;
    platform::Platform& base = f.fake.get();
    platform::Platform host{base.profile, base.registry, base.fs,     base.system, base.processors,
                            base.memory,  base.clock,    base.locale, http,        base.eventLog,
                            base.office,  base.accpac,   base.mail};
    App app(host, f.ui, f.reporter, AppFixture::testConfig());
    app.latestVersionText = "2018.1.0.60";
    FakeFeedReader reader;
    RecordingView view;
    fs::create_directories(f.dir.path() + "/downloads");
    view.savePath = f.dir.path() + "/downloads/nb-setup-2018.1.0.60.exe";
    UpdatesPresenter presenter(app, view, reader, "2018.1.0.52");
    presenter.DownloadIt();
    EXPECT_EQ(view.status(), "Download failed! 1500 of 3000 bytes arrived.");
    EXPECT_TRUE(fs::is_empty(f.dir.path() + "/downloads"));
    EXPECT_TRUE(view.downloadEnabled);
    EXPECT_TRUE(f.ui.boxes.empty());
}

TEST(UpdatesHttps, AServerWhoseCertificateIsTrustedIsChecked) {
    TlsCertificate cert;
    HttpServer server(vendor(feedFor("2018.1.0.60"),
                             {{.path = "/arsrepo/nb/nb-setup-2018.1.0.60.exe", .body = bytes(3000)}}),
                      {}, {cert.certFile(), cert.keyFile()});
    Updates u(server.baseUrl());
    u.app.config.caFile = cert.certFile();
    u.presenter->Form_Load();
    EXPECT_EQ(u.view.status(), "Update available!");
    u.view.savePath = u.target();
    u.presenter->DownloadIt();
    EXPECT_EQ(u.view.status(), "Download completed!");
    EXPECT_EQ(contents(u.target()), bytes(3000));
}

TEST(UpdatesHttps, ACertificateNotTrustedFailsAndWritesNothing) {
    TlsCertificate cert, other;
    HttpServer server(vendor(feedFor("2018.1.0.60"),
                             {{.path = "/arsrepo/nb/nb-setup-2018.1.0.60.exe", .body = bytes(3000)}}),
                      {}, {cert.certFile(), cert.keyFile()});
    {
        Updates u(server.baseUrl());
        u.app.config.caFile = other.certFile();
        u.presenter->Form_Load();
        EXPECT_EQ(u.view.status(), "Error connecting!");
    }
    Updates u(server.baseUrl());
    u.app.config.caFile = cert.certFile();
    u.presenter->Form_Load();
    ASSERT_EQ(u.view.status(), "Update available!");
    u.app.config.caFile = other.certFile();  // the installer's server is not the one trusted
    u.view.savePath = u.target();
    u.presenter->DownloadIt();
    EXPECT_EQ(u.view.status().rfind("Download failed!", 0), 0u) << u.view.status();
    EXPECT_TRUE(u.files().empty());
}
