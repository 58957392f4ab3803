#pragma once
// What the Win32 windows share: text conversion, DPI scaling of the design twips, fonts, the pictures
// built into the program, the message pump with its accelerators and dialog keys, and modal windows.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/toolbar_keys.h"

namespace nimbrel::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The window's DPI (96 where the system cannot tell).
int dpiOf(HWND window);
// An icon resource (holding a 256-pixel image) at size x size pixels, each pixel the average of the
// area of the 256 image it covers, so that a size the icon does not hold (192 at 200 %) stays clean;
// the system's own stretch where that cannot be made.
HICON loadIconScaledDown(HINSTANCE instance, int resource, int size);
inline int twipsToPixels(double twips, int dpi) {
    return int(twips * dpi / 1440.0 + (twips >= 0 ? 0.5 : -0.5));
}
inline double pixelsToTwips(int pixels, int dpi) { return pixels * 1440.0 / dpi; }
// Design pixels (at 96 DPI) on a screen of the given DPI.
inline int scaled(int pixels96, int dpi) { return MulDiv(pixels96, dpi, 96); }

// A font of the given face and size for the DPI; the caller owns it.
HFONT makeFont(const wchar_t* face, double points, bool bold, int dpi, int weight = 0);
// A fixed-pitch font of the face, or the system's nearest fixed-pitch one where it lacks the face.
HFONT makeFixedPitchFont(const wchar_t* face, double points, int dpi);
// The same font in bold; the caller owns it.
HFONT boldOf(HFONT font);
// The system's message font for the DPI (dialog text); the caller owns it.
HFONT messageFont(int dpi);
void setFont(HWND control, HFONT font);

// The text of a window or control.
std::wstring windowText(HWND window);
// The text of a status bar's first panel.
std::wstring statusText(HWND statusBar);
// Sizes a window so that its client area is width x height pixels.
void setClientSize(HWND window, int width, int height, int dpi);
// The room between a window's toolbar and status bar, once both have been placed again for its size.
struct ClientBand {
    int width = 0, top = 0, bottom = 0;
};
ClientBand placeBars(HWND window, HWND toolbar, HWND statusBar);
// Appends a column to a report list view.
void addListColumn(HWND list, int index, const std::string& header, int width, bool rightAligned = false);
// The whole text of a RichEdit control, its lines ended by CR LF.
std::wstring richEditText(HWND edit);
// Whether a window class's name is className, compared as Windows compares class names: without case,
// and not by the user's locale.
bool sameClass(const wchar_t* name, const wchar_t* className);

// A PNG built into the program (RCDATA) decoded to a bitmap; null when it cannot be decoded.
HBITMAP loadPngBitmap(int resourceId, SIZE* size = nullptr);
// The same as an icon of the given size.
HICON loadPngIcon(int resourceId, int size);
// A picture file of any kind the system decodes (BMP, JPEG, GIF, PNG), by its content; null when the
// file holds no picture.
HBITMAP loadPictureFile(const std::wstring& path, SIZE* size = nullptr);
SIZE bitmapSize(HBITMAP bitmap);

// The picture of a toolbar key ("Save" -> the built-in save icon); 0 when it has none.
int toolbarPictureOf(std::string_view key);
// A toolbar of keyed buttons with text under the pictures, in the Tab order; each button's command is
// firstCommand + index. The buttons' keys become the parent window's accelerators (taken by the pump
// while the window is the modal one on top) and their tool tips name them.
HWND makeKeyedToolbar(HWND parent, std::span<const ToolbarButton> buttons, int firstCommand, int dpi);
// The key a keyed window's command stands for: a toolbar button's (by click or by its keys, while the
// button is enabled), or "Close" for Escape (IDCANCEL) and the window's close box (WM_CLOSE); null for any
// other message.
const char* keyedWindowKey(UINT msg, WPARAM wParam, std::span<const ToolbarButton> buttons, int firstCommand);
// Gives each button the picture of its key.
void setToolbarImages(HWND toolbar, std::span<const ToolbarButton> buttons, int dpi);
// Answers the toolbar's request for a button's tool tip (WM_NOTIFY, TTN_GETDISPINFOW); true when it did.
bool answerToolbarToolTip(HWND window, UINT msg, LPARAM lParam);
// Forgets a keyed window's keys once it has gone.
void forgetWindowKeys(HWND window);

// The busy pointer is shown over the program's windows while this is set (the Ui port sets it).
extern bool g_busyPointer;

// The pump. Keys meant for the main window's accelerators and a modal window's dialog keys (Tab,
// Enter, Escape) are handled before dispatch.
void setMainAccelerators(HWND window, HACCEL accelerators);
bool preTranslate(MSG& msg);
// Runs everything pending and returns; false once WM_QUIT has been seen (it is posted again).
bool pumpPending();

// Shows a window modally over its owner: the owner is disabled until the window is destroyed. Returns
// when it has gone. The window ends itself with endModal.
void runModal(HWND window);
void endModal(HWND window);
// Called once a modal window is on the screen, before its loop runs (the window tests look and act here).
void setModalShownHook(std::function<void(HWND)> hook);
// The modal window on top, or null.
HWND topModal();

// Centres a window on its owner (or on the screen when it has none), inside the work area.
void centreOnOwner(HWND window);

// The work area (the screen less the task bar) of the monitor the window is on.
RECT workAreaOf(HWND window);
// The DPI a window is laid out for: the screen's, or less where the design (its client area at 96 DPI)
// would not fit the work area at the screen's DPI, so that it shrinks as a whole, text included.
int fittingDpi(HWND window, int dpi, int clientWidth96, int clientHeight96);
// The largest size of the picture, scaled for the DPI, that leaves room for extra pixels around it in
// the work area; the picture's proportions are kept.
SIZE fittingPictureSize(SIZE natural, int dpi, const RECT& workArea, int extraWidth, int extraHeight);
// Moves (and, as a last resort, shrinks) the window so that it lies inside its monitor's work area.
void keepInWorkArea(HWND window);
// Lays a window's controls out again for a new DPI, in proportion to the old one: positions, sizes,
// fonts (the new ones are kept in fonts and belong to the caller), list columns and the bars.
void rescaleChildren(HWND window, int oldDpi, int newDpi, std::vector<HFONT>& fonts);

}  // namespace nimbrel::win32
