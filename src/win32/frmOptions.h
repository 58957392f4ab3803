#pragma once
// The Options window on Win32: the seven settings in two frames, a toolbar with Save and Close and a
// status bar. The OptionsPresenter decides; the window shows and forwards.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>

#include "core/settings.h"
#include "startup/options_presenter.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmOptions : public WindowBase, public OptionsView {
public:
    static constexpr int kFirstToolbarCommand = 301;

    frmOptions(App& app, HWND owner);
    ~frmOptions() override;
    void showModal();

    HWND checkBox(Setting setting) const;
    HWND txtEmail() const { return txtEmail_; }
    HWND toolbar() const { return toolbar_; }
    HWND statusBar() const { return statusBar_; }
    std::wstring status() const;

    void Toolbar_ButtonClick(const std::string& key) { presenter_.Toolbar_ButtonClick(key); }

    // OptionsView
    void setToolbarImages() override;
    void setFlag(Setting setting, int value) override;
    int flag(Setting setting) override;
    void setEmailTo(const std::string& text) override;
    std::string emailTo() override;
    void enableGeneral() override;
    void setAutoSendEnabled(bool enabled) override;
    void setStatus(const std::string& text) override;
    void closeWindow() override;

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Form_Activate();
    HWND addCheckBox(Setting setting, int x, int y, int width);

    OptionsPresenter presenter_;
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HWND toolbar_ = nullptr, statusBar_ = nullptr, tips_ = nullptr;
    HWND fraACCPAC_ = nullptr, fraGeneral_ = nullptr;
    HWND chkACCPAC_ = nullptr, chkLogTimers_ = nullptr, chkSplash_ = nullptr, chkEmail_ = nullptr,
         chkAutoSend_ = nullptr, chkAutoClose_ = nullptr;
    HWND lblEmail_ = nullptr, txtEmail_ = nullptr;
};

}  // namespace nimbrel::win32
