#include "mainwindow/main_menus.h"

namespace nimbrel {

const std::vector<MainMenu>& MainMenus() {
    using C = MainCommand;
    static const std::vector<MainMenu> menus{
        {"mnuFile",
         "&File",
         true,
         {{"mnuRefresh", "&Refresh", C::Refresh, MenuShortcut::F5},
          {"mnuEmail", "&Email", C::Email},
          {"mnuEmailPreview", "Email &Preview...", C::EmailPreview},
          {"mnuSP5", ""},
          {"mnuLogs", "&Logs", C::Logs},
          {"mnuSP1", ""},
          {"mnuOptions", "&Options", C::Options},
          {"mnuSP3", ""},
          {"mnuClose", "&Close", C::Close}}},
        {"mnuHelp",
         "&Help",
         true,
         {{"mnuContents", "&Contents", C::Contents, MenuShortcut::F1},
          {"mnuSP4", ""},
          {"mnuFAQs", "&FAQ's", C::FAQs},
          {"mnuSupport", "&Support", C::Support},
          {"mnuUpdates", "Check for &Updates", C::Updates},
          {"mnuSP2", ""},
          {"mnuAbout", "&About", C::About}}},
        {"mnuSys",
         "System",
         false,
         {{"mnuSysRestore", "&Restore", C::SysRestore},
          {"mnuSP", ""},
          {"mnuSysClose", "&Close", C::SysClose}}},
    };
    return menus;
}

std::string ShortcutText(MenuShortcut shortcut) {
    switch (shortcut) {
        case MenuShortcut::F1:
            return "F1";
        case MenuShortcut::F5:
            return "F5";
        case MenuShortcut::None:
            break;
    }
    return {};
}

}  // namespace nimbrel
