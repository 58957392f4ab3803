#include "win32/window_support.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>
#include <objidl.h>
#include <richedit.h>
#include <shlwapi.h>
// GDI+ decodes the built-in PNGs and any picture file the splash is given.
#include <gdiplus.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/windows/win_text.h"
#include "win32/resources.h"

namespace nimbrel::win32 {

std::wstring widen(std::string_view utf8) { return platform::win::widen(utf8); }
std::string narrow(std::wstring_view utf16) { return platform::win::narrow(utf16); }

int dpiOf(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    if (dpi) return int(dpi);
    HDC screen = GetDC(nullptr);
    const int d = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return d > 0 ? d : 96;
}

HFONT makeFont(const wchar_t* face, double points, bool bold, int dpi, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = -int(points * dpi / 72.0 + 0.5);
    lf.lfWeight = weight ? weight : bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

HFONT makeFixedPitchFont(const wchar_t* face, double points, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -int(points * dpi / 72.0 + 0.5);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

HFONT boldOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
}

HFONT messageFont(int dpi) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, UINT(dpi)) &&
        !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0))
        return makeFont(L"Tahoma", 8, false, dpi);
    return CreateFontIndirectW(&m.lfMessageFont);
}

void setFont(HWND control, HFONT font) { SendMessageW(control, WM_SETFONT, WPARAM(font), TRUE); }

std::wstring windowText(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::wstring text(size_t(n) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(std::max(got, 0)));
    return text;
}

std::wstring statusText(HWND statusBar) {
    const LRESULT n = SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0);
    std::wstring text(size_t(LOWORD(n)) + 1, L'\0');
    SendMessageW(statusBar, SB_GETTEXTW, 0, LPARAM(text.data()));
    text.resize(LOWORD(n));
    return text;
}

void setClientSize(HWND window, int width, int height, int dpi) {
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(dpi));
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ClientBand placeBars(HWND window, HWND toolbar, HWND statusBar) {
    RECT client{}, tb{}, sb{};
    GetClientRect(window, &client);
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    SendMessageW(statusBar, WM_SIZE, 0, 0);
    GetWindowRect(toolbar, &tb);
    GetWindowRect(statusBar, &sb);
    return {int(client.right), int(tb.bottom - tb.top), int(client.bottom - (sb.bottom - sb.top))};
}

void addListColumn(HWND list, int index, const std::string& header, int width, bool rightAligned) {
    const std::wstring text = widen(header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text.c_str());
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(index), LPARAM(&column));
}

std::wstring richEditText(HWND edit) {
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS, 1200};
    const LRESULT n = SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&length), 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = DWORD(out.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    const LRESULT got = SendMessageW(edit, EM_GETTEXTEX, WPARAM(&get), LPARAM(out.data()));
    out.resize(size_t(got > 0 ? got : 0));
    return out;
}

namespace {

void startGdiplus() {
    static ULONG_PTR token = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

IStream* resourceStream(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    return SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(nullptr, found));
}

// Draws the picture at the given size into a 32-bit bitmap with its alpha.
Gdiplus::Bitmap* resized(Gdiplus::Bitmap& source, int width, int height) {
    auto* out = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics g(out);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(&source, 0, 0, width, height);
    return out;
}

HBITMAP toBitmap(Gdiplus::Bitmap& picture, SIZE* size) {
    HBITMAP bitmap = nullptr;
    if (picture.GetLastStatus() != Gdiplus::Ok ||
        picture.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok)
        return nullptr;
    if (size) *size = {LONG(picture.GetWidth()), LONG(picture.GetHeight())};
    return bitmap;
}

}  // namespace

HBITMAP loadPngBitmap(int resourceId, SIZE* size) {
    startGdiplus();
    IStream* stream = resourceStream(resourceId);
    if (!stream) return nullptr;
    HBITMAP bitmap = nullptr;
    {
        Gdiplus::Bitmap picture(stream);
        bitmap = toBitmap(picture, size);
    }
    stream->Release();
    return bitmap;
}

HICON loadPngIcon(int resourceId, int size) {
    startGdiplus();
    IStream* stream = resourceStream(resourceId);
    if (!stream) return nullptr;
    HICON icon = nullptr;
    {
        Gdiplus::Bitmap picture(stream);
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Bitmap* sized = resized(picture, size, size);
            sized->GetHICON(&icon);
            delete sized;
        }
    }
    stream->Release();
    return icon;
}

HBITMAP loadPictureFile(const std::wstring& path, SIZE* size) {
    startGdiplus();
    Gdiplus::Bitmap picture(path.c_str());
    return toBitmap(picture, size);
}

SIZE bitmapSize(HBITMAP bitmap) {
    BITMAP b{};
    if (!bitmap || !GetObjectW(bitmap, sizeof b, &b)) return {0, 0};
    return {b.bmWidth, b.bmHeight};
}

int toolbarPictureOf(std::string_view key) {
    if (key == "Save") return IDR_ICON_SAVE;
    if (key == "Close") return IDR_ICON_CLOSE;
    if (key == "Website") return IDR_ICON_WEBSITE;
    if (key == "Open") return IDR_ICON_OPEN;
    if (key == "Current") return IDR_ICON_CURRENT;
    if (key == "Clear") return IDR_ICON_CLEAR;
    if (key == "Download") return IDR_ICON_DOWNLOAD;
    if (key == "Compare") return IDR_ICON_COMPARE;
    return 0;
}

HWND makeKeyedToolbar(HWND parent, const char* const* keys, size_t count, int firstCommand, int dpi) {
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"Toolbar",
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_TOP | CCS_NODIVIDER, 0, 0, 0, 0,
                               parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const int side = scaled(24, dpi);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(side, side));
    std::vector<TBBUTTON> buttons(count);
    static std::deque<std::wstring> captions;  // the toolbar keeps pointers to its strings
    for (size_t i = 0; i < count; ++i) {
        captions.push_back(widen(keys[i]));
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = firstCommand + int(i);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
        buttons[i].iString = INT_PTR(captions.back().c_str());
    }
    SendMessageW(bar, TB_ADDBUTTONSW, WPARAM(count), LPARAM(buttons.data()));
    SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    return bar;
}

const char* keyedWindowKey(UINT msg, WPARAM wParam, const char* const* keys, size_t count, int firstCommand) {
    if (msg == WM_CLOSE) return "Close";
    if (msg != WM_COMMAND) return nullptr;
    const int id = LOWORD(wParam);
    if (id >= firstCommand && id < firstCommand + int(count)) return keys[size_t(id - firstCommand)];
    if (id == IDCANCEL) return "Close";
    return nullptr;
}

void setToolbarImages(HWND toolbar, const char* const* keys, size_t count, int dpi) {
    const int side = scaled(24, dpi);
    HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, int(count), 0);
    for (size_t i = 0; i < count; ++i) {
        const int picture = toolbarPictureOf(keys[i]);
        HICON icon = picture ? loadPngIcon(picture, side) : nullptr;
        int index = I_IMAGENONE;
        if (icon) {
            index = ImageList_AddIcon(images, icon);
            DestroyIcon(icon);
        }
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_IMAGE | TBIF_BYINDEX;
        info.iImage = index;
        SendMessageW(toolbar, TB_SETBUTTONINFOW, WPARAM(i), LPARAM(&info));
    }
    HIMAGELIST old = HIMAGELIST(SendMessageW(toolbar, TB_SETIMAGELIST, 0, LPARAM(images)));
    if (old) ImageList_Destroy(old);
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
}

bool g_busyPointer = false;

namespace {
HWND g_main = nullptr;
HACCEL g_accelerators = nullptr;
std::vector<HWND> g_modals;
std::function<void(HWND)> g_modalShown;
}  // namespace

void setModalShownHook(std::function<void(HWND)> hook) { g_modalShown = std::move(hook); }

void setMainAccelerators(HWND window, HACCEL accelerators) {
    g_main = window;
    g_accelerators = accelerators;
}

HWND topModal() { return g_modals.empty() ? nullptr : g_modals.back(); }

bool preTranslate(MSG& msg) {
    if (HWND modal = topModal(); modal && (msg.hwnd == modal || IsChild(modal, msg.hwnd))) {
        // A window without controls (the splash) takes its keys itself.
        if (!GetWindow(modal, GW_CHILD)) return false;
        return IsDialogMessageW(modal, &msg);
    }
    if (g_main && g_accelerators && IsWindow(g_main) && (msg.hwnd == g_main || IsChild(g_main, msg.hwnd)))
        return TranslateAcceleratorW(g_main, g_accelerators, &msg) != 0;
    return false;
}

bool pumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        if (!preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

void runModal(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner) EnableWindow(owner, FALSE);
    g_modals.push_back(window);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (g_modalShown) g_modalShown(window);
    bool quit = false;
    int code = 0;
    MSG msg;
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = true;
            code = int(msg.wParam);
            break;
        }
        if (!preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    g_modals.erase(std::remove(g_modals.begin(), g_modals.end(), window), g_modals.end());
    if (IsWindow(window)) endModal(window);
    if (owner) {
        EnableWindow(owner, TRUE);
        // The owner is the active window again, so its activation handler runs.
        SetActiveWindow(owner);
    }
    if (quit) PostQuitMessage(code);
}

void endModal(HWND window) {
    // The owner is enabled before the window goes, so the system hands it the activation.
    if (HWND owner = GetWindow(window, GW_OWNER)) EnableWindow(owner, TRUE);
    DestroyWindow(window);
}

void centreOnOwner(HWND window) {
    RECT area{};
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner && IsWindowVisible(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi);
        area = mi.rcWork;
    }
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace nimbrel::win32
