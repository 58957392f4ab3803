#pragma once
// A top-level window object: its class registered once by name, messages routed to handle(), and the
// shared handling of the busy pointer.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <vector>

namespace nimbrel::win32 {

class WindowBase {
public:
    virtual ~WindowBase();
    HWND hwnd() const { return hwnd_; }

protected:
    // Creates the window; width and height are those of the client area.
    HWND create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, HWND owner,
                int clientWidth, int clientHeight);
    virtual LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The DPI the window was laid out for, given the screen's (less where its design did not fit the
    // work area, fittingDpi), and its client area at 96 DPI. Returns the DPI to lay it out for.
    int fitDpi(int clientWidth96, int clientHeight96);
    // Moved to a monitor of another DPI: the controls are laid out again in proportion.
    void followDpi(int newScreenDpi, const RECT* suggested);

    HWND hwnd_ = nullptr;
    int screenDpi_ = 96, layoutDpi_ = 96;

private:
    std::vector<HFONT> dpiFonts_;  // the fonts made for a later DPI
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace nimbrel::win32
