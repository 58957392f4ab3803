#pragma once
// The port through which the core talks to the user: the desktop windows implement it, the headless
// report implements it for a terminal, and the tests script it.
#include <string>
#include <string_view>

namespace nimbrel {

// Message box button sets and icons, with the classic codes.
enum class Buttons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// Answer codes of a message box.
namespace answer {
inline constexpr int kNone = 0;  // the question was never answered
inline constexpr int kOK = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace answer

struct MessageBox {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 1;  // 1-based position of the default button
};

class Ui {
public:
    virtual ~Ui() = default;

    // Main window: status bar first panel, progress bar, output pane, busy picture, title. What is set
    // shows at the window's next paint: a run lets paints happen where it lets window events run.
    virtual void setStatus(std::string_view text) = 0;
    // The status bar's second panel: how the latest run differs from the log before it (empty hides it).
    virtual void setChangesStatus(std::string_view) {}
    // Whether that panel is shown anywhere: a front end without it is spared the count.
    virtual bool showsChangesStatus() const { return true; }
    virtual void setProgress(int value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setOutputVisible(bool visible) = 0;
    virtual void setBusyPictureVisible(bool visible) = 0;
    virtual void focusOutput() = 0;
    virtual std::string title() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setTrayToolTip(const std::string& text) = 0;
    // Puts the output pane's caret at the start of the text, so the pane shows the top of the log.
    virtual void moveOutputCaretToStart() {}
    virtual void setEmailEnabled(bool enabled) = 0;
    // Lets pending window events run. Handlers that run here may call back into the core.
    virtual void pumpEvents() = 0;
    // How often a long wait (a network request) must call pumpEvents for the windows to stay alive, in
    // milliseconds; 0 when there is nothing to keep alive, so the wait can sleep until there is work.
    virtual int pumpIntervalMs() const { return 20; }

    // A modal box; returns the answer code (answer::).
    virtual int messageBox(const MessageBox& box) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // A picture of the active window saved as a Windows bitmap. May throw; callers ignore failures.
    virtual void saveScreenshot(const std::string& path) = 0;
    // What saveScreenshot raises (as a missing path) when the picture could not be saved.
    static std::string ScreenshotNotSaved(const std::string& path) {
        return "The screenshot could not be saved to " + path;
    }
    virtual void beep() = 0;

    // Start-up: the splash window, shown modally (returns when it has closed), and the main window,
    // shown modelessly (its activations then call the core).
    virtual void showSplashModal() = 0;
    virtual void showMainWindow() = 0;
    // Unloads the main window; the program ends once no window of it is open.
    virtual void closeMainWindow() = 0;
};

// A Ui without windows: every window operation does nothing, the title is kept, and a box is answered
// Ignore (a headless program or a benchmark overrides what it needs).
class WindowlessUi : public Ui {
public:
    void setStatus(std::string_view) override {}
    void setProgress(int) override {}
    void setProgressVisible(bool) override {}
    void setOutputVisible(bool) override {}
    void setBusyPictureVisible(bool) override {}
    void focusOutput() override {}
    std::string title() override { return title_; }
    void setTitle(const std::string& t) override { title_ = t; }
    void setTrayToolTip(const std::string&) override {}
    void setEmailEnabled(bool) override {}
    void pumpEvents() override {}
    int pumpIntervalMs() const override { return 0; }  // no window to keep alive
    int messageBox(const MessageBox&) override { return answer::kIgnore; }
    void setBusyPointer(bool) override {}
    void saveScreenshot(const std::string&) override {}  // no window to picture
    void beep() override {}
    void showSplashModal() override {}
    void showMainWindow() override {}
    void closeMainWindow() override {}

protected:
    std::string title_;
};

}  // namespace nimbrel
