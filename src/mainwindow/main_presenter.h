#pragma once
// What the main window decides: activation and Refresh start the processing run, the Email command.
// The Qt window and the headless report drive it alike.
#include <string>

#include "mainwindow/main_layout.h"
#include "mainwindow/main_menus.h"

namespace nimbrel {

class App;

class MainPresenter {
public:
    explicit MainPresenter(App& app) : app_(app) {}

    // "frmMain.Form_Activate": every time the main window becomes the active window.
    void Form_Activate();
    // "frmMain.mnuRefresh_Click": F5.
    void mnuRefresh_Click();
    // The Email menu command.
    void mnuEmail_Click();
    // A menu command (the menu bar's, or the System menu's): which window it shows and under which
    // name it is traced, the status around the update window, the help file's check.
    void Command(MainCommand command, MainCommandView& view);

    // "frmMain.txtOutput_KeyDown" / "frmMain.txtOutput_KeyUp": the pane's keyboard rule; true when the
    // key is swallowed.
    bool txtOutput_KeyDown(PaneKey key, bool shift);
    void txtOutput_KeyUp(PaneKey key);
    bool ctrlHeld() const { return keyboard_.ctrlHeld(); }

    // Help context of the FAQ topic.
    static constexpr int kFaqContext = 1234;
    // The help file beside the program, named after the product.
    std::string helpFilePath() const;
    // Where a help context opens in the HTML page.
    HelpTarget helpTarget(int context) const;
    // The Windows program's help: the compiled help file beside the program, and the page of a help
    // context in it (empty for the contents).
    std::string compiledHelpFilePath() const;
    static std::string CompiledHelpTopic(int context) { return context == kFaqContext ? "faq.html" : ""; }
    // The status text when the help file is not there.
    static std::string HelpNotFoundStatus(const std::string& path) { return "Help file not found: " + path; }
    // The status text when the help file is there but nothing could show it: the compiled help's viewer,
    // or a web browser for the HTML page.
    static std::string HelpNotOpenedStatus(const std::string& path, bool compiled) {
        return (compiled ? "The help viewer could not open the help file: "
                         : "No web browser could open the help file: ") +
               path;
    }
    // The view found that the help file it was given could not be opened (at once, or later when the
    // program that was to show it has answered).
    void HelpNotOpened(MainCommandView& view, const std::string& path);
    // The status texts around the update window.
    static constexpr const char* kCheckingUpdatesStatus = "Checking for updates ...";
    static constexpr const char* kReadyStatus = "Ready";

    // A run is under way (a Refresh or activation arriving now starts nothing).
    bool running() const;
    App& app() { return app_; }

private:
    void ShowModal(MainCommandView& view, MainWindowKind window, const char* procedure);
    void OpenHelp(MainCommandView& view, int context);

    App& app_;
    PaneKeyboard keyboard_;
};

}  // namespace nimbrel
