#pragma once
// A Ui for tests: message boxes are answered from a queue and everything shown is recorded.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/ui.h"

namespace nimbrel::test {

class ScriptedUi : public Ui {
public:
    std::deque<int> answers;  // next message box answers; an empty queue answers `fallback`
    int fallback = answer::kIgnore;
    std::vector<MessageBox> boxes;  // every box asked, in order
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::string titleText = "Nimbrel";
    std::string trayTip;
    bool outputVisible = true, progressVisible = false, busyVisible = false, busyPointer = false;
    bool emailEnabled = false, focused = false;
    int pumps = 0, beeps = 0, splashShown = 0, mainShown = 0, mainClosed = 0;
    std::vector<std::string> screenshots;
    std::function<void()> onPump;  // runs inside pumpEvents (e.g. a nested Refresh)

    void setStatus(std::string_view text) override { statuses.emplace_back(text); }
    std::vector<std::string> changesStatuses;  // the second panel's texts, in order
    void setChangesStatus(std::string_view text) override { changesStatuses.emplace_back(text); }
    bool showsChanges = true;  // false: a front end without the panel
    bool showsChangesStatus() const override { return showsChanges; }
    void setProgress(int value) override { progress.push_back(value); }
    void setProgressVisible(bool v) override { progressVisible = v; }
    void setOutputVisible(bool v) override { outputVisible = v; }
    void setBusyPictureVisible(bool v) override { busyVisible = v; }
    void focusOutput() override { focused = true; }
    std::string title() override { return titleText; }
    void setTitle(const std::string& t) override { titleText = t; }
    void setTrayToolTip(const std::string& t) override { trayTip = t; }
    void setEmailEnabled(bool e) override { emailEnabled = e; }
    void pumpEvents() override;
    int messageBox(const MessageBox& box) override;
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void saveScreenshot(const std::string& path) override;
    void beep() override { ++beeps; }
    void showSplashModal() override { ++splashShown; }
    void showMainWindow() override;
    void closeMainWindow() override { ++mainClosed; }

    std::string lastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }
};

}  // namespace nimbrel::test
