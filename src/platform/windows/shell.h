#pragma once
// What the Win32 front end needs of the system's shell: opening an address or a file, the help viewer and
// a picture of the window. The windows include this alone, not the whole backend: these are services only
// a window asks for (the Qt front end has its toolkit's own), so they stay out of the logic's interface.
#include <string>

namespace platform {

namespace win {
// Opens a web address or a file with its registered program, maximised when asked. False when the shell
// refused.
bool shellOpen(const std::string& target, bool maximised = false);
// Opens a compiled help file (.chm) in the HTML Help viewer: at its table of contents when topic is
// empty, else at that page of it ("faq.html"). The viewer (HtmlHelpW of hhctrl.ocx) is loaded from the
// system folder when first needed. Its window is owned by owner (an HWND; none when null), comes in
// front each time, and opens at least at its design size scaled to the owner's DPI. False when the
// viewer is not there or opened no window.
bool htmlHelp(const std::string& helpFile, const std::string& topic, void* owner = nullptr);
// Saves a picture of the active window (the whole screen when none) as a .bmp. False on failure.
bool saveActiveWindowBitmap(const std::string& path);
}  // namespace win

}  // namespace platform
