#pragma once
// What the About window shows and does: the product's name, version, description, copyright and
// warning, and its two toolbar buttons.
#include <array>
#include <string>
#include <string_view>

#include "core/toolbar_keys.h"

namespace nimbrel {

class App;

class AboutView {
public:
    virtual ~AboutView() = default;
    virtual void setToolbarImages() = 0;
    virtual void setProductName(const std::string& text) = 0;
    virtual void setVersion(const std::string& text) = 0;
    virtual void setDescription(const std::string& text) = 0;
    virtual void setCopyright(const std::string& text) = 0;
    virtual void closeWindow() = 0;
    // Opens a web address in the user's browser; a browser that cannot be started is not reported.
    virtual void openWebAddress(const std::string& url) = 0;
};

class AboutPresenter {
public:
    // The toolbar's buttons, left to right, with their keys: Enter or Escape closes.
    static constexpr std::array<ToolbarButton, 2> kToolbarButtons{
        {{"Close", "Close", {kEnterKey, kEscapeKey}}, AltButton("Website", "&Website")}};
    static constexpr std::array<const char*, 2> kToolbarKeys = KeysOf(kToolbarButtons);

    AboutPresenter(App& app, AboutView& view) : app_(app), view_(view) {}

    static std::string WarningText();
    // "frmAbout.Form_Load".
    void Form_Load();
    // "Close" or "Website".
    void Toolbar_ButtonClick(std::string_view key);

private:
    App& app_;
    AboutView& view_;
};

}  // namespace nimbrel
