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
constexpr UINT kHhCloseAll = 0x0012;
using HtmlHelpWFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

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

bool htmlHelp(const std::string& helpFile, const std::string& topic, void* ownerWindow) {
    HtmlHelpViewer& help = viewer();
    const HtmlHelpWFn open = help.function();
    if (!open) return false;
    HWND owner = static_cast<HWND>(ownerWindow);
    std::wstring file = widen(helpFile);
    HWND window = nullptr;
    if (topic.empty()) {
        window = open(owner, file.c_str(), kHhDisplayToc, 0);
    } else {
        file += L"::/" + widen(topic);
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
