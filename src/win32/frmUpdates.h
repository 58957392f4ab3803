#pragma once
// The update window on Win32: the installed and the latest release, the change log of a newer release,
// and the download of its installer through the platform's HTTP, its progress in the status bar's
// second panel. The UpdatesPresenter decides; this window shows and forwards.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <functional>
#include <optional>
#include <string>

#include "updates/updates_presenter.h"
#include "win32/update_feed_reader_win32.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmUpdates : public WindowBase, private UpdatesView {
public:
    static constexpr int kFirstToolbarCommand = 701;
    // Posted to itself once shown: the check pumps while it waits, so it runs inside the window's loop.
    static constexpr UINT kLoad = WM_APP + 20;

    // The installed release is the running program's.
    frmUpdates(App& app, HWND owner);
    // installedVersion: major.minor.0.revision to compare the feed with.
    frmUpdates(App& app, std::string installedVersion, HWND owner);
    ~frmUpdates() override;
    void showModal();

    // Answers the save dialog without showing it (window tests); empty shows it again.
    static void setSavePathHandler(std::function<std::optional<std::string>(const std::string&)> handler);

    HWND toolbar() const { return toolbar_; }
    HWND lblIVersion() const { return lblIVersion_; }
    HWND lblCVersion() const { return lblCVersion_; }
    HWND lblUpdate() const { return lblUpdate_; }
    HWND lblWarning() const { return lblWarning_; }
    HWND rtbChangeLog() const { return rtbChangeLog_; }
    HWND progressBar() const { return progressBar_; }
    HWND statusBar() const { return statusBar_; }
    std::wstring status() const;
    bool downloadEnabled() const;
    bool loaded() const { return loaded_; }
    // The most the progress bar showed during this window's life.
    int highestProgress() const { return highestProgress_; }
    bool availableBold() const { return availableBold_; }
    bool availableRed() const { return availableRed_; }
    UpdatesPresenter& presenter() { return presenter_; }

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void build();
    void layout();
    // UpdatesView
    void setInstalledVersion(const std::string& text) override;
    void setAvailableVersion(const std::string& text, bool bold, bool red) override;
    void setHeadline(const std::string& text) override;
    void setWarning(const std::string& text) override;
    void setWarningPictureVisible(bool visible) override;
    void setChangeLogVisible(bool visible) override;
    void appendChangeLog(const std::string& text) override;
    void setDownloadEnabled(bool enabled) override;
    void setStatus(const std::string& text) override;
    void setProgress(int percent) override;
    void setProgressVisible(bool visible) override;
    std::optional<std::string> askSavePath(const std::string& proposedName,
                                           const std::string& pattern) override;
    void unload() override;

    Win32UpdateFeedReader reader_;
    UpdatesPresenter presenter_;
    int dpi_ = 96;
    HWND toolbar_ = nullptr, lblInstalled_ = nullptr, lblIVersion_ = nullptr, lblCurrent_ = nullptr,
         lblCVersion_ = nullptr, lblUpdate_ = nullptr, imgWarning_ = nullptr, lblWarning_ = nullptr,
         rtbChangeLog_ = nullptr, statusBar_ = nullptr, progressBar_ = nullptr;
    HFONT font_ = nullptr, bold_ = nullptr;
    bool availableBold_ = false, availableRed_ = false;
    bool loaded_ = false, unloaded_ = false;
    int highestProgress_ = 0;
};

}  // namespace nimbrel::win32
