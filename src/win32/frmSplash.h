#pragma once
// The splash window on Win32: the banner (or banner.jpg beside the program) with the version written on
// it, gone after five seconds or at a typed key. The SplashPresenter decides.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>

#include "startup/splash_presenter.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmSplash : public WindowBase, public SplashView {
public:
    static constexpr UINT_PTR kTimerId = 1;

    explicit frmSplash(App& app, HWND owner = nullptr);
    ~frmSplash() override;
    void showModal();

    const std::wstring& versionText() const { return version_; }
    // The picture as shown (scaled for the screen) and the version label's place on it.
    SIZE shownSize() const { return shown_; }
    RECT versionRect() const;
    HFONT versionFont() const { return font_; }
    bool timerRunning() const { return timerRunning_; }

    // SplashView
    bool loadPicture(const std::string& path) override;
    void showPicture() override;
    void fitToPicture() override;
    void setVersionText(const std::string& text) override;
    void startTimer() override;
    void stopTimer() override;
    void closeWindow() override;

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc);

    SplashPresenter presenter_;
    int dpi_ = 96;
    HBITMAP picture_ = nullptr;
    SIZE pictureSize_{};
    SIZE shown_{};  // the picture's size on the screen
    void fit();
    bool pictureShown_ = false;
    bool timerRunning_ = false;
    std::wstring version_ = L"Version";
    HFONT font_ = nullptr;
};

}  // namespace nimbrel::win32
