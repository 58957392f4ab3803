#pragma once
// The About window on Win32: the picture, the product's name, version, description, copyright and
// warning, and a toolbar with Close and Website. The AboutPresenter decides.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string>

#include "about/about_presenter.h"
#include "win32/window_base.h"

namespace nimbrel::win32 {

class frmAbout : public WindowBase, public AboutView {
public:
    static constexpr int kFirstToolbarCommand = 301;

    frmAbout(App& app, HWND owner);
    ~frmAbout() override;
    void showModal();

    HWND lblProductName() const { return lblProductName_; }
    HWND lblVersion() const { return lblVersion_; }
    HWND lblDesc() const { return lblDesc_; }
    HWND lblCopyright() const { return lblCopyright_; }
    HWND lblWarning() const { return lblWarning_; }
    HWND fraDetails() const { return fraDetails_; }
    HWND fraWarning() const { return fraWarning_; }
    HWND toolbar() const { return toolbar_; }
    HWND imgPicture() const { return imgPicture_; }
    void Toolbar_ButtonClick(const std::string& key) { presenter_.Toolbar_ButtonClick(key); }

    // AboutView
    void setToolbarImages() override;
    void setProductName(const std::string& text) override;
    void setVersion(const std::string& text) override;
    void setDescription(const std::string& text) override;
    void setCopyright(const std::string& text) override;
    void closeWindow() override;
    void openWebAddress(const std::string& url) override;

protected:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    AboutPresenter presenter_;
    int dpi_ = 96;
    HWND toolbar_ = nullptr, imgPicture_ = nullptr, fraDetails_ = nullptr, fraWarning_ = nullptr;
    HWND lblProductName_ = nullptr, lblVersion_ = nullptr, lblDesc_ = nullptr, lblCopyright_ = nullptr,
         lblWarning_ = nullptr;
    HFONT fonts_[5]{};
    HICON picture_ = nullptr;
};

}  // namespace nimbrel::win32
