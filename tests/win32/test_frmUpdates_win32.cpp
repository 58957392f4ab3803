// The update window.
#include "win32_windows_fixture.h"

namespace nimbrel::win32 {
namespace {

struct UpdatesSeen {
    std::wstring title, installed, available, headline, changeLog, statusAfterCheck, statusAfterDownload;
    bool availableBold = false, availableRed = false, downloadBefore = false, downloadAfter = true,
         changeLogVisible = false, progressVisibleAfter = true;
    int highestProgress = 0;
    std::string proposedName;
};

class Win32Updates : public Win32Windows {
protected:
    UpdatesSeen checkAndDownload(const std::string& feed, const fs::path& target) {
        UpdatesSeen seen;
        frmUpdates::setSavePathHandler([&](const std::string& proposed) -> std::optional<std::string> {
            seen.proposedName = proposed;
            return target.string();
        });
        setModalShownHook([&](HWND hwnd) {
            auto* updates = windowObject<frmUpdates>(hwnd);
            if (!updates) return;
            seen.title = windowText(hwnd);
            EXPECT_TRUE(pumpUntil([&] { return updates->loaded(); }));
            seen.installed = windowText(updates->lblIVersion());
            seen.available = windowText(updates->lblCVersion());
            seen.availableBold = updates->availableBold();
            seen.availableRed = updates->availableRed();
            seen.headline = windowText(updates->lblUpdate());
            seen.changeLog = richEditText(updates->rtbChangeLog());
            seen.changeLogVisible = IsWindowVisible(updates->rtbChangeLog());
            seen.statusAfterCheck = updates->status();
            seen.downloadBefore = updates->downloadEnabled();
            if (seen.downloadBefore) {
                SendMessageW(hwnd, WM_COMMAND, frmUpdates::kFirstToolbarCommand, 0);  // Download
                seen.statusAfterDownload = updates->status();
                seen.downloadAfter = updates->downloadEnabled();
                seen.highestProgress = updates->highestProgress();
                seen.progressVisibleAfter = IsWindowVisible(updates->progressBar());
            }
            SendMessageW(hwnd, WM_COMMAND, frmUpdates::kFirstToolbarCommand + 1, 0);  // Close
        });
        server = std::make_unique<win32test::RouteServer>(
            std::vector<win32test::Route>{{"/index.php", feed.empty() ? 404 : 200, feed},
                                          {"/changelogs/", 200, "Version 9999.1\r\n- Faster logs\r\n"},
                                          {"/arsrepo/", 200, installer}});
        app.config.vendorUrl = server->url();
        SendMessageW(main().hwnd(), WM_COMMAND, UINT(MainCommand::Updates), 0);
        frmUpdates::setSavePathHandler({});
        return seen;
    }
    std::string installer = std::string(5000, 'M') + "the installer's end";
    std::unique_ptr<win32test::RouteServer> server;
};

TEST_F(Win32Updates, ANewerReleaseIsShownWithItsChangeLogAndDownloadedToTheChosenFile) {
    startAndRun();
    const fs::path target = folder / "nb-setup.exe";
    const UpdatesSeen seen = checkAndDownload(
        "<?xml version=\"1.0\"?><updates><update><version> 9999.1.0.1 </version></update></updates>", target);
    EXPECT_EQ(seen.title, L"Update Check");
    EXPECT_EQ(seen.installed, widen(App::fullVersion()));
    EXPECT_EQ(seen.available, L"9999.1.0.1");
    EXPECT_TRUE(seen.availableBold);
    EXPECT_TRUE(seen.availableRed);
    EXPECT_FALSE(seen.headline.empty());
    EXPECT_TRUE(seen.changeLogVisible);
    EXPECT_NE(seen.changeLog.find(L"Faster logs"), std::wstring::npos);
    EXPECT_EQ(seen.statusAfterCheck, L"Update available!");
    EXPECT_TRUE(seen.downloadBefore);
    EXPECT_EQ(seen.proposedName, updates::proposedFileName("9999.1.0.1"));
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, installer);
    EXPECT_EQ(seen.highestProgress, 100);
    EXPECT_FALSE(seen.progressVisibleAfter);
    EXPECT_FALSE(seen.downloadAfter);  // one download per opening
    EXPECT_EQ(main().status(), L"Ready");
    // After the download, the offer of the installer's folder (answered No here).
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Download completed!");
    EXPECT_EQ(boxes[0].text, UpdatesPresenter::OpenFolderQuestion(target.string()));
    EXPECT_EQ(boxes[0].buttons, Buttons::YesNo);
}

TEST_F(Win32Updates, AFeedThatCannotBeReadIsAConnectionErrorAndNothingCanBeDownloaded) {
    startAndRun();
    // No feed, a feed cut off, and one with a document type declaration (its entities are never expanded).
    for (const std::string& feed :
         {std::string(), std::string("<updates><update><version>1</version>"),
          std::string("<!DOCTYPE updates [<!ENTITY v \"9999.1.0.1\">]>"
                      "<updates><update><version>9999.1.0.1</version></update></updates>")}) {
        const UpdatesSeen seen = checkAndDownload(feed, folder / "never.exe");
        EXPECT_FALSE(seen.downloadBefore) << feed;
        EXPECT_FALSE(seen.statusAfterCheck.empty());
        EXPECT_NE(seen.statusAfterCheck, L"Update available!");
        EXPECT_FALSE(fs::exists(folder / "never.exe"));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(Win32Updates, TheLatestReleaseInstalledOffersNoDownload) {
    startAndRun();
    const UpdatesSeen seen = checkAndDownload(
        "<updates><update><version>1.0.0.0</version></update></updates>", folder / "never.exe");
    EXPECT_FALSE(seen.downloadBefore);
    EXPECT_FALSE(seen.changeLogVisible);
    EXPECT_EQ(seen.statusAfterCheck, L"Ready");
    EXPECT_FALSE(fs::exists(folder / "never.exe"));
}

}  // namespace
}  // namespace nimbrel::win32
