#pragma once
// The main window's menus: names, captions, access keys, shortcuts and separators, in order, for any
// window toolkit to build, and what their commands ask of the window. The System menu is not in the
// menu bar; the tray icon pops it up.
#include <string>
#include <vector>

namespace nimbrel {

// What a menu item does when chosen; the values double as the Win32 command identifiers.
enum class MainCommand {
    None = 0,  // a separator
    Refresh = 101,
    Email,
    Logs,
    Options,
    Close,
    Contents,
    FAQs,
    Support,
    Updates,
    About,
    SysRestore,
    SysClose,
    EmailPreview  // after the older ones: their identifiers stay
};

// The commands that send the log: greyed together while a send is under way or none can start.
inline constexpr MainCommand kEmailCommands[] = {MainCommand::Email, MainCommand::EmailPreview};

enum class MenuShortcut { None, F1, F5 };

struct MainMenuItem {
    const char* name;     // mnuRefresh, mnuSP5...
    const char* caption;  // with its access key; empty for a separator
    MainCommand command = MainCommand::None;
    MenuShortcut shortcut = MenuShortcut::None;
    bool separator() const { return command == MainCommand::None; }
};

struct MainMenu {
    const char* name;
    const char* caption;
    bool inMenuBar;
    std::vector<MainMenuItem> items;
};

// Where a help context opens: the help file and the place in it (empty for the contents): an anchor of
// the HTML page, or a page of the compiled help.
struct HelpTarget {
    std::string path;
    std::string fragment;
};

// The program's windows that a menu command shows.
enum class MainWindowKind { Options, Logs, About, Updates, EmailPreview };

// What the main window's menu commands ask of the window that shows them.
class MainCommandView {
public:
    virtual ~MainCommandView() = default;
    // Shows the window modally, owned by the main window; returns once it is closed.
    virtual void showModalWindow(MainWindowKind window) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    // The front end's help viewer: the compiled help (true) or the HTML page in a browser.
    virtual bool opensCompiledHelp() const = 0;
    // Opens the help file there is; when nothing can show it, tells MainPresenter::HelpNotOpened.
    virtual void openHelpTarget(const HelpTarget& target) = 0;
    virtual void openAddress(const std::string& url) = 0;
    virtual void closeMainWindow() = 0;
    virtual void restoreFromTray() = 0;
};

// File, Help, then the hidden System menu.
const std::vector<MainMenu>& MainMenus();

// The shortcut's text as a menu shows it after the caption ("F5"); empty for none.
std::string ShortcutText(MenuShortcut shortcut);

}  // namespace nimbrel
