#pragma once
// The main window's menus: names, captions, access keys, shortcuts and separators, in order, for any
// window toolkit to build. The System menu is not in the menu bar; the tray icon pops it up.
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
    SysClose
};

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

// File, Help, then the hidden System menu.
const std::vector<MainMenu>& MainMenus();

// The shortcut's text as a menu shows it after the caption ("F5"); empty for none.
std::string ShortcutText(MenuShortcut shortcut);

}  // namespace nimbrel
