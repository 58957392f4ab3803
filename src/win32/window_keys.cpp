// Toolbars and keys: the keyed toolbar, its tool tips and pictures, and the accelerators of the pump.
#include <windows.h>

#include "win32/window_support.h"
#undef MessageBox  // the core has a MessageBox of its own

#include <commctrl.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "win32/resources.h"

namespace nimbrel::win32 {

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

namespace {
HWND g_main = nullptr;
HACCEL g_accelerators = nullptr;
}  // namespace

void setMainAccelerators(HWND window, HACCEL accelerators) {
    g_main = window;
    g_accelerators = accelerators;
}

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

}  // namespace nimbrel::win32
