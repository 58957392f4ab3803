// The modal loop: one modal window at a time over its disabled owner, and the pump.
#include <windows.h>

#include "win32/window_support.h"
#undef MessageBox  // the core has a MessageBox of its own

#include <functional>
#include <vector>

namespace nimbrel::win32 {

bool g_busyPointer = false;

namespace {
std::vector<HWND> g_modals;
std::function<void(HWND)> g_modalShown;
}  // namespace

void setModalShownHook(std::function<void(HWND)> hook) { g_modalShown = std::move(hook); }

HWND topModal() { return g_modals.empty() ? nullptr : g_modals.back(); }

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

}  // namespace nimbrel::win32
