#pragma once
// A top-level window object: its class registered once by name, messages routed to handle(), and the
// shared handling of the busy pointer.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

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

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace nimbrel::win32
