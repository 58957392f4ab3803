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
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/windows/win_text.h"
#include "win32/resources.h"

namespace nimbrel::win32 {

std::wstring widen(std::string_view utf8) { return platform::win::widen(utf8); }
std::string narrow(std::wstring_view utf16) { return platform::win::narrow(utf16); }

namespace {

// The 32-bit pixels (blue, green, red, alpha; top row first) of an icon's colour image.
std::vector<uint32_t> iconPixels(HICON icon, int size) {
    std::vector<uint32_t> pixels(size_t(size) * size);
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    const bool read = info.hbmColor &&
                      GetDIBits(dc, info.hbmColor, 0, UINT(size), pixels.data(), &bi, DIB_RGB_COLORS) == size;
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (!read) return {};
    // An image without an alpha channel is opaque.
    if (std::none_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }))
        for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// Each target pixel the average of the source area it covers, colours weighted by their alpha.
std::vector<uint32_t> areaAverage(const std::vector<uint32_t>& source, int from, int to) {
    // Per target column (and row): the source pixels it covers with their shares.
    struct Share {
        int index;
        double weight;
    };
    auto spans = std::vector<std::vector<Share>>(size_t(to));
    const double step = double(from) / to;
    for (int t = 0; t < to; ++t) {
        const double start = t * step, end = start + step;
        for (int i = int(start); i < from && i < end; ++i) {
            const double w = std::min<double>(end, i + 1) - std::max<double>(start, i);
            if (w > 0) spans[size_t(t)].push_back({i, w / step});
        }
    }
    std::vector<uint32_t> out(size_t(to) * to);
    for (int y = 0; y < to; ++y) {
        for (int x = 0; x < to; ++x) {
            double sum[4] = {};
            for (const Share& row : spans[size_t(y)]) {
                for (const Share& column : spans[size_t(x)]) {
                    const uint32_t p = source[size_t(row.index) * from + size_t(column.index)];
                    const double w = row.weight * column.weight, alpha = (p >> 24) / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * alpha * ((p >> (8 * c)) & 0xFF);
                    sum[3] += w * alpha;
                }
            }
            uint32_t p = 0;
            if (sum[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    p |= uint32_t(std::clamp(sum[c] / sum[3] + 0.5, 0.0, 255.0)) << (8 * c);
                p |= uint32_t(std::clamp(sum[3] * 255.0 + 0.5, 0.0, 255.0)) << 24;
            }
            out[size_t(y) * to + size_t(x)] = p;
        }
    }
    return out;
}

HICON iconFromPixels(const std::vector<uint32_t>& pixels, int size) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) return nullptr;
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    // All zero: the alpha channel alone decides what shows.
    std::vector<uint8_t> maskBits(size_t((size + 15) / 16 * 2) * size, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
}

}  // namespace

HICON loadIconScaledDown(HINSTANCE instance, int resource, int size) {
    // The system's stretch to a size the icon does not hold leaves streaks: the new size is made from the
    // largest image by averaging.
    constexpr int kLargest = 256;
    if (size < kLargest) {
        HICON largest =
            HICON(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, kLargest, kLargest, 0));
        if (largest) {
            const std::vector<uint32_t> source = iconPixels(largest, kLargest);
            DestroyIcon(largest);
            if (!source.empty())
                if (HICON icon = iconFromPixels(areaAverage(source, kLargest, size), size)) return icon;
        }
    }
    return HICON(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, 0));
}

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

void setClientSize(HWND window, int width, int height, int) {
    // The frame is the screen's, whatever DPI the controls were laid out for.
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(dpiOf(window)));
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

namespace {

// What the pump and the window procedure need of a keyed window: its toolbar, the buttons with their
// keys, and the accelerator table made from them.
struct KeyedWindow {
    HWND window = nullptr, toolbar = nullptr;
    std::span<const ToolbarButton> buttons;
    int firstCommand = 0;
    HACCEL accelerators = nullptr;
    std::vector<std::wstring> tips;
};
std::vector<KeyedWindow> g_keyed;

KeyedWindow* keyedOf(HWND window) {
    for (KeyedWindow& k : g_keyed)
        if (k.window == window) return &k;
    return nullptr;
}

bool acceleratorOf(const KeyStroke& k, WORD command, ACCEL& out) {
    out = {FVIRTKEY, 0, command};
    switch (k.kind) {
        case KeyStroke::Enter:
            out.key = VK_RETURN;
            return true;
        case KeyStroke::Escape:
            out.key = VK_ESCAPE;
            return true;
        case KeyStroke::Delete:
            out.key = VK_DELETE;
            return true;
        case KeyStroke::CtrlLetter:
            out.fVirt |= FCONTROL;
            out.key = WORD(k.letter);
            return true;
        case KeyStroke::AltLetter:
            out.fVirt |= FALT;
            out.key = WORD(k.letter);
            return true;
        case KeyStroke::None:
            break;
    }
    return false;
}

// A window class's name, compared as Windows compares class names: without case, and not by the
// user's locale.
static bool sameClass(const wchar_t* name, const wchar_t* className) {
    return CompareStringOrdinal(name, -1, className, -1, TRUE) == CSTR_EQUAL;
}

bool isToolbar(HWND window) {
    wchar_t name[64] = {};
    return window && GetClassNameW(window, name, 64) && sameClass(name, TOOLBARCLASSNAMEW);
}

// The next enabled button from the hot one in the direction; -1 for none.
int nextEnabled(HWND toolbar, int from, int step) {
    const int count = int(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int n = 0, i = from; n < count; ++n) {
        i = ((i + step) % count + count) % count;
        TBBUTTON b{};
        SendMessageW(toolbar, TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        if (b.fsState & TBSTATE_ENABLED) return i;
    }
    return -1;
}

// A toolbar in the Tab order: the arrow keys move between its buttons, Enter and Space press the one
// shown hot.
LRESULT CALLBACK ToolbarKeysProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (msg) {
        case WM_GETDLGCODE:
            if (auto* m = reinterpret_cast<MSG*>(lParam); m && m->message == WM_KEYDOWN &&
                                                          (m->wParam == VK_RETURN || m->wParam == VK_SPACE ||
                                                           m->wParam == VK_LEFT || m->wParam == VK_RIGHT))
                return DLGC_WANTMESSAGE | DLGC_WANTARROWS;
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
            if (int(SendMessageW(bar, TB_GETHOTITEM, 0, 0)) < 0)
                SendMessageW(bar, TB_SETHOTITEM, WPARAM(nextEnabled(bar, -1, 1)), 0);
            break;
        case WM_KILLFOCUS:
            SendMessageW(bar, TB_SETHOTITEM, WPARAM(-1), 0);
            break;
        case WM_KEYDOWN: {
            const int hot = int(SendMessageW(bar, TB_GETHOTITEM, 0, 0));
            if (wParam == VK_LEFT || wParam == VK_RIGHT) {
                SendMessageW(bar, TB_SETHOTITEM, WPARAM(nextEnabled(bar, hot, wParam == VK_LEFT ? -1 : 1)),
                             0);
                return 0;
            }
            if (wParam == VK_RETURN || wParam == VK_SPACE) {
                TBBUTTON b{};
                if (hot >= 0 && SendMessageW(bar, TB_GETBUTTON, WPARAM(hot), LPARAM(&b)) &&
                    (b.fsState & TBSTATE_ENABLED))
                    PostMessageW(GetParent(bar), WM_COMMAND, MAKEWPARAM(b.idCommand, BN_CLICKED),
                                 LPARAM(bar));
                return 0;
            }
            break;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(bar, ToolbarKeysProc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(bar, msg, wParam, lParam);
}

}  // namespace

HWND makeKeyedToolbar(HWND parent, std::span<const ToolbarButton> keys, int firstCommand, int dpi) {
    HWND bar = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, L"Toolbar",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER, 0, 0,
        0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const int side = scaled(24, dpi);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(side, side));
    std::vector<TBBUTTON> buttons(keys.size());
    static std::deque<std::wstring> captions;  // the toolbar keeps pointers to its strings
    KeyedWindow keyed{parent, bar, keys, firstCommand, nullptr, {}};
    std::vector<ACCEL> accelerators;
    for (size_t i = 0; i < keys.size(); ++i) {
        captions.push_back(widen(keys[i].caption));
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = firstCommand + int(i);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
        buttons[i].iString = INT_PTR(captions.back().c_str());
        keyed.tips.push_back(widen(ToolTipText(keys[i])));
        for (const KeyStroke& k : keys[i].keys)
            if (ACCEL a{}; acceleratorOf(k, WORD(firstCommand + int(i)), a)) accelerators.push_back(a);
    }
    SendMessageW(bar, TB_ADDBUTTONSW, WPARAM(keys.size()), LPARAM(buttons.data()));
    SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    SetWindowSubclass(bar, ToolbarKeysProc, 1, 0);
    if (!accelerators.empty())
        keyed.accelerators = CreateAcceleratorTableW(accelerators.data(), int(accelerators.size()));
    forgetWindowKeys(parent);
    g_keyed.push_back(std::move(keyed));
    return bar;
}

void forgetWindowKeys(HWND window) {
    for (auto it = g_keyed.begin(); it != g_keyed.end(); ++it)
        if (it->window == window) {
            if (it->accelerators) DestroyAcceleratorTable(it->accelerators);
            g_keyed.erase(it);
            return;
        }
}

bool answerToolbarToolTip(HWND window, UINT msg, LPARAM lParam) {
    if (msg != WM_NOTIFY) return false;
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    if (header.code != TTN_GETDISPINFOW) return false;
    const KeyedWindow* k = keyedOf(window);
    const int command = int(header.idFrom);
    if (!k || command < k->firstCommand || command >= k->firstCommand + int(k->tips.size())) return false;
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    info.lpszText = const_cast<wchar_t*>(k->tips[size_t(command - k->firstCommand)].c_str());
    info.hinst = nullptr;
    return true;
}

const char* keyedWindowKey(UINT msg, WPARAM wParam, std::span<const ToolbarButton> keys, int firstCommand) {
    if (msg == WM_CLOSE) return "Close";
    if (msg != WM_COMMAND) return nullptr;
    const int id = LOWORD(wParam);
    if (id >= firstCommand && id < firstCommand + int(keys.size())) {
        // A key of a button that is greyed does nothing, as a click on it would.
        for (const KeyedWindow& k : g_keyed)
            if (k.buttons.data() == keys.data() && k.firstCommand == firstCommand && IsWindow(k.toolbar) &&
                !SendMessageW(k.toolbar, TB_ISBUTTONENABLED, WPARAM(id), 0) && HIWORD(wParam) == 1)
                return nullptr;
        return keys[size_t(id - firstCommand)].key;
    }
    if (id == IDCANCEL) return "Close";
    return nullptr;
}

void setToolbarImages(HWND toolbar, std::span<const ToolbarButton> keys, int dpi) {
    const int side = scaled(24, dpi);
    SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(side, side));
    HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, int(keys.size()), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        const int picture = toolbarPictureOf(keys[i].key);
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
        if (const KeyedWindow* k = keyedOf(modal); k && k->accelerators) {
            // A focused toolbar presses its own hot button with Enter and Space.
            const bool toolbarKey = (msg.message == WM_KEYDOWN) &&
                                    (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE) &&
                                    isToolbar(GetFocus());
            if (!toolbarKey && TranslateAcceleratorW(modal, k->accelerators, &msg)) return true;
        }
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

RECT workAreaOf(HWND window) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HWND anchor = window;
    if (HWND owner = window ? GetWindow(window, GW_OWNER) : nullptr; owner && !IsWindowVisible(window))
        anchor = owner;
    if (!GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY), &mi))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
    return mi.rcWork;
}

int fittingDpi(HWND window, int dpi, int clientWidth96, int clientHeight96) {
    const RECT work = workAreaOf(window);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(dpi));
    const double roomW = double(work.right - work.left) - (frame.right - frame.left);
    const double roomH = double(work.bottom - work.top) - (frame.bottom - frame.top);
    const double wantW = clientWidth96 * dpi / 96.0, wantH = clientHeight96 * dpi / 96.0;
    const double factor = std::min({1.0, roomW / wantW, roomH / wantH});
    return factor < 1.0 ? std::max(48, int(dpi * factor)) : dpi;
}

SIZE fittingPictureSize(SIZE natural, int dpi, const RECT& work, int extraWidth, int extraHeight) {
    if (natural.cx <= 0 || natural.cy <= 0) return natural;
    const double roomW = double(work.right - work.left - extraWidth);
    const double roomH = double(work.bottom - work.top - extraHeight);
    const double factor = std::min({dpi / 96.0, roomW / natural.cx, roomH / natural.cy});
    return {std::max(1L, LONG(natural.cx * factor)), std::max(1L, LONG(natural.cy * factor))};
}

void keepInWorkArea(HWND window) {
    const RECT work = workAreaOf(window);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = std::min(r.right - r.left, work.right - work.left);
    const int h = std::min(r.bottom - r.top, work.bottom - work.top);
    const int x = std::clamp(int(r.left), int(work.left), int(work.right) - w);
    const int y = std::clamp(int(r.top), int(work.top), int(work.bottom) - h);
    if (x != r.left || y != r.top || w != r.right - r.left || h != r.bottom - r.top)
        SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void rescaleChildren(HWND window, int oldDpi, int newDpi, std::vector<HFONT>& fonts) {
    if (oldDpi <= 0 || newDpi <= 0 || oldDpi == newDpi) return;
    auto scale = [&](int v) { return MulDiv(v, newDpi, oldDpi); };
    std::vector<HWND> children;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    // One new font for each font the controls share.
    std::vector<std::pair<HFONT, HFONT>> remade;
    for (HWND c : children) {
        wchar_t name[64] = {};
        GetClassNameW(c, name, 64);
        if (HFONT f = HFONT(SendMessageW(c, WM_GETFONT, 0, 0))) {
            HFONT made = nullptr;
            for (auto& [from, to] : remade)
                if (from == f) made = to;
            if (!made) {
                LOGFONTW lf{};
                GetObjectW(f, sizeof lf, &lf);
                lf.lfHeight = scale(lf.lfHeight);
                made = CreateFontIndirectW(&lf);
                fonts.push_back(made);
                remade.emplace_back(f, made);
            }
            SendMessageW(c, WM_SETFONT, WPARAM(made), TRUE);
        }
        if (sameClass(name, STATUSCLASSNAMEW)) continue;  // places itself below
        if (sameClass(name, TOOLBARCLASSNAMEW)) {
            SendMessageW(c, TB_AUTOSIZE, 0, 0);
            continue;
        }
        if (sameClass(name, WC_LISTVIEWW)) {
            HWND header = HWND(SendMessageW(c, LVM_GETHEADER, 0, 0));
            const int columns = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
            for (int k = 0; k < columns; ++k)
                SendMessageW(c, LVM_SETCOLUMNWIDTH, WPARAM(k),
                             scale(int(SendMessageW(c, LVM_GETCOLUMNWIDTH, WPARAM(k), 0))));
        }
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(c, nullptr, scale(r.left), scale(r.top), scale(r.right - r.left),
                     scale(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (HWND c : children) {
        wchar_t name[64] = {};
        GetClassNameW(c, name, 64);
        if (sameClass(name, STATUSCLASSNAMEW)) SendMessageW(c, WM_SIZE, 0, 0);
    }
}

void centreOnOwner(HWND window) {
    RECT area = workAreaOf(window);
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    keepInWorkArea(window);
}

}  // namespace nimbrel::win32
