#pragma once
// The update window's logic: compares the installed release with the vendor's update feed, shows the
// change log of a newer release and downloads its installer to a file the user picks. The window itself
// (UpdatesView) only shows what it is told and forwards its events here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/toolbar_keys.h"
#include "platform/http.h"
#include "updates/update_feed.h"

namespace nimbrel {

class App;

class UpdatesView {
public:
    virtual ~UpdatesView() = default;
    virtual void setInstalledVersion(const std::string& text) = 0;  // lblIVersion
    // lblCVersion: the latest version or a state word.
    virtual void setAvailableVersion(const std::string& text, bool bold, bool red) = 0;
    virtual void setHeadline(const std::string& text) = 0;  // lblUpdate
    virtual void setWarning(const std::string& text) = 0;   // lblWarning
    virtual void setWarningPictureVisible(bool visible) = 0;
    virtual void setChangeLogVisible(bool visible) = 0;
    virtual void appendChangeLog(const std::string& text) = 0;
    virtual void setDownloadEnabled(bool enabled) = 0;
    virtual void setStatus(const std::string& text) = 0;  // status bar, first panel
    virtual void setProgress(int percent) = 0;
    // Shows the progress bar in the status bar's second panel, or hides it.
    virtual void setProgressVisible(bool visible) = 0;
    // The save dialog with a proposed file name, a file pattern and an overwrite prompt; nothing when
    // the user cancels.
    virtual std::optional<std::string> askSavePath(const std::string& proposedName,
                                                   const std::string& pattern) = 0;
    virtual void unload() = 0;  // closes the window
};

// The addresses on the vendor's web server.
namespace updates {
inline constexpr int kFeedId = 28;
inline constexpr const char* kRepositoryCode = "nb";
std::string feedAddress(const std::string& vendorUrl, int feedId);
std::string changeLogAddress(const std::string& vendorUrl);
std::string installerAddress(const std::string& vendorUrl, const std::string& latestVersion);
std::string proposedFileName(const std::string& latestVersion);
// received x 100 / length, rounded to a whole number with halves to even.
int roundedPercent(uint64_t received, uint64_t length);
// The Content-Length value as a number; 0 when absent or not a number.
uint64_t contentLength(const std::string& value);
}  // namespace updates

class UpdatesPresenter {
public:
    static constexpr const char* kCaption = "Update Check";
    static constexpr std::array<ToolbarButton, 2> kToolbarButtons{
        {AltButton("Download", "&Download"), {"Close", "Close", {kEscapeKey}}}};
    static constexpr std::array<const char*, 2> kToolbarKeys = KeysOf(kToolbarButtons);
    static constexpr const char* kInstalledLabel = "&Installed Version:";
    static constexpr const char* kAvailableLabel = "Available Version:";
    // The window's size and the status bar's second panel (the progress bar's), in pixels at 96 DPI.
    static constexpr int kWidth = 560, kHeight = 440, kProgressPanelWidth = 180;
    // Largest change log accepted: a small text. The feed's cap is the feed reader's.
    static constexpr size_t kMaxChangeLogBytes = 4 << 20;
    // The installer is received in pieces of this size, one progress step each.
    static constexpr uint64_t kChunkSize = 1024;

    // How long a transfer may take. The feed and the change log are small texts: each has a total
    // deadline. The installer may take as long as it needs at an honest speed: it ends when it stays
    // under the minimum rate for the stall window (a link that drips a byte a second never stalls).
    struct Limits {
        long connectMs = 10000;
        long feedDeadlineMs = 30000;
        long changeLogDeadlineMs = 30000;
        long installerMinBytesPerSecond = 1024;
        long stallMs = 30000;
    };
    Limits limits;

    // installedVersion: the running program's major.minor.0.revision.
    UpdatesPresenter(App& app, UpdatesView& view, const updates::UpdateFeedReader& reader,
                     std::string installedVersion);

    void Form_Load();
    bool CheckUpdate(int feedId);
    void ReadChangeLog();
    void DownloadIt();
    // True when the file is complete under target.
    bool DownloadFile(const std::string& address, const std::string& target);
    void DownloadProgress(int percent);
    void Inet1_StateChanged(int state);
    void Toolbar_ButtonClick(const std::string& key);
    void CloseMe();
    // The window is going: a transfer under way stops (its temporary file is removed).
    void Form_Unload();

    bool feedError() const { return feedError_; }
    bool transferring() const { return transferring_; }
    bool closing() const { return closing_; }

    // Texts of the status bar.
    static std::string stateText(int state, long code, const std::string& info);
    // After a complete download: the question that offers the installer's folder, and the status when no
    // file manager could show it.
    static std::string OpenFolderQuestion(const std::string& installer) {
        return "The installer was saved as " + installer +
               ".\r\n\r\nOpen its folder, with the installer selected?";
    }
    static std::string NoFileManagerStatus(const std::string& folder) {
        return "Download completed! No file manager could be opened; the installer is in " + folder + ".";
    }

private:
    platform::HttpStreamRequest request() const;
    void OfferFolder(const std::string& installer);

    App& app_;
    UpdatesView& view_;
    const updates::UpdateFeedReader& reader_;
    std::string installed_;
    bool feedError_ = false;
    bool transferring_ = false;
    bool closing_ = false;
    // The response code and text of the latest failed transfer, for the error state's text.
    long responseCode_ = 0;
    std::string responseInfo_;
};

}  // namespace nimbrel
