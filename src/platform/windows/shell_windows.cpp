#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform::win {

bool shellOpen(const std::string& target, bool maximised) {
    const auto rc =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", widen(target).c_str(), nullptr, nullptr,
                                                maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL));
    return rc > 32;  // the shell's way of saying success
}

namespace {

// htmlhelp.h's commands; the viewer's function is looked up at run time, so no import library is needed.
constexpr UINT kHhDisplayTopic = 0x0000;
constexpr UINT kHhDisplayToc = 0x0001;
constexpr UINT kHhSetWinType = 0x0004;
constexpr UINT kHhCloseAll = 0x0012;
using HtmlHelpWFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

// A window type (HH_WINTYPE), with the strings wide: the program is built without UNICODE, where
// htmlhelp.h's would take narrow ones.
struct HelpWindowType {
    int cbStruct = sizeof(HelpWindowType);
    BOOL fUniCodeStrings = TRUE;
    const wchar_t* pszType = nullptr;
    DWORD fsValidMembers = 0;
    DWORD fsWinProperties = 0;
    const wchar_t* pszCaption = nullptr;
    DWORD dwStyles = 0;
    DWORD dwExStyles = 0;
    RECT rcWindowPos{};
    int nShowState = 0;
    HWND hwndHelp = nullptr;
    HWND hwndCaller = nullptr;
    DWORD* paInfoTypes = nullptr;
    HWND hwndToolBar = nullptr;
    HWND hwndNavigation = nullptr;
    HWND hwndHTML = nullptr;
    int iNavWidth = 0;
    RECT rcHTML{};
    const wchar_t* pszToc = nullptr;
    const wchar_t* pszIndex = nullptr;
    const wchar_t* pszFile = nullptr;
    const wchar_t* pszHome = nullptr;
    DWORD fsToolBarFlags = 0;
    BOOL fNotExpanded = FALSE;
    int curNavType = 0;
    int tabpos = 0;
    int idNotify = 0;
    BYTE tabOrder[20]{};
    int cHistory = 0;
    const wchar_t* pszJump1 = nullptr;
    const wchar_t* pszJump2 = nullptr;
    const wchar_t* pszUrlJump1 = nullptr;
    const wchar_t* pszUrlJump2 = nullptr;
    RECT rcMinSize{};
    int cbInfoTypes = 0;
    const wchar_t* pszCustomTabs = nullptr;
};
// Its members and flags, as htmlhelp.h numbers them.
constexpr DWORD kParamProperties = 1u << 1, kParamNavWidth = 1u << 5, kParamToolbarFlags = 1u << 8;
constexpr DWORD kPropTriPane = 1u << 5, kPropAutoSync = 1u << 8;
constexpr DWORD kButtonExpand = 1u << 1, kButtonBack = 1u << 2, kButtonOptions = 1u << 12,
                kButtonPrint = 1u << 13;
// The program's window type, named after the file in every call.
constexpr wchar_t kWindowType[] = L"nimbrel";
// The viewer's own width for the contents pane, in pixels at 96 DPI.
constexpr int kNavWidth96 = 250;

// The viewer, loaded once. Its windows are closed at exit, before the process takes the library away.
class HtmlHelpViewer {
public:
    // The window of the last call, to size a new one once and leave one the user has sized alone.
    HWND shown = nullptr;
    HtmlHelpWFn function() {
        if (!tried_) {
            tried_ = true;
            // From the system folder by its full path: the program's own folder is the user's to write,
            // and a hhctrl.ocx put there must not be loaded in the viewer's place.
            wchar_t system[MAX_PATH];
            const UINT length = GetSystemDirectoryW(system, MAX_PATH);
            if (length > 0 && length < MAX_PATH) {
                module_ = LoadLibraryW((std::wstring(system, length) + L"\\hhctrl.ocx").c_str());
                if (module_)
                    function_ = reinterpret_cast<HtmlHelpWFn>(
                        reinterpret_cast<void*>(GetProcAddress(module_, "HtmlHelpW")));
            }
        }
        return function_;
    }
    ~HtmlHelpViewer() {
        if (function_) function_(nullptr, nullptr, kHhCloseAll, 0);
    }

private:
    bool tried_ = false;
    HMODULE module_ = nullptr;
    HtmlHelpWFn function_ = nullptr;
};

HtmlHelpViewer& viewer() {
    static HtmlHelpViewer instance;
    return instance;
}

// The viewer's own size for a window of a help file without a window definition, in pixels at 96 DPI.
constexpr int kHelpWidth96 = 730, kHelpHeight96 = 593;

// A new help window at the owner's DPI: at least the design size scaled, within the work area.
void sizeForDpi(HWND window, HWND owner) {
    const UINT dpi = owner ? GetDpiForWindow(owner) : GetDpiForSystem();
    RECT r{};
    if (dpi <= 96 || !GetWindowRect(window, &r)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const int width = std::min<int>(std::max<int>(r.right - r.left, MulDiv(kHelpWidth96, int(dpi), 96)),
                                    work.right - work.left);
    const int height = std::min<int>(std::max<int>(r.bottom - r.top, MulDiv(kHelpHeight96, int(dpi), 96)),
                                     work.bottom - work.top);
    const int left = std::max<int>(work.left, std::min<int>(r.left, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(r.top, work.bottom - height));
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Defines the program's window type for the help file: the viewer's usual window (the contents beside
// the page, the same buttons), with a contents pane as wide for the DPI as the window is. The viewer's
// own pane keeps its 96-DPI width at any DPI, which cuts the contents' titles.
void defineWindowType(HtmlHelpWFn open, const std::wstring& file, HWND owner) {
    const UINT dpi = owner ? GetDpiForWindow(owner) : GetDpiForSystem();
    const std::wstring toc = file + L"::/Nimbrel.hhc", home = file + L"::/Nimbrel.html";
    HelpWindowType type;
    type.pszType = kWindowType;
    type.fsValidMembers = kParamProperties | kParamNavWidth | kParamToolbarFlags;
    type.fsWinProperties = kPropTriPane | kPropAutoSync;
    type.iNavWidth = MulDiv(kNavWidth96, int(dpi ? dpi : 96), 96);
    type.pszToc = toc.c_str();
    type.pszHome = home.c_str();
    type.fsToolBarFlags = kButtonExpand | kButtonBack | kButtonOptions | kButtonPrint;
    open(nullptr, (file + L">" + kWindowType).c_str(), kHhSetWinType, reinterpret_cast<DWORD_PTR>(&type));
}

bool htmlHelp(const std::string& helpFile, const std::string& topic, void* ownerWindow) {
    HtmlHelpViewer& help = viewer();
    const HtmlHelpWFn open = help.function();
    if (!open) return false;
    HWND owner = static_cast<HWND>(ownerWindow);
    std::wstring file = widen(helpFile);
    const bool fresh = !help.shown || !IsWindow(help.shown);
    if (fresh) defineWindowType(open, file, owner);
    HWND window = nullptr;
    if (topic.empty()) {
        window = open(owner, (file + L">" + kWindowType).c_str(), kHhDisplayToc, 0);
    } else {
        file += L"::/" + widen(topic) + L">" + kWindowType;
        window = open(owner, file.c_str(), kHhDisplayTopic, 0);
    }
    if (!window) return false;
    if (window != help.shown) sizeForDpi(window, owner);
    help.shown = window;
    // A window already open stays where it was in the order of windows: bring it forward.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    return true;
}

bool saveActiveWindowBitmap(const std::string& path) {
    HWND window = GetForegroundWindow();
    RECT r{};
    if (!window || !GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) {
        window = nullptr;
        r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as .bmp files store it
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
    std::string pixels(stride * static_cast<DWORD>(height), '\0');
    const bool read = copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) != 0;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += pixels;
    try {
        WindowsFileSystem().writeOwnFile(path, bytes);  // a name of the program's own
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace platform::win
