#include "about/about_presenter.h"

#include "core/app.h"
#include "core/app_config.h"
#include "core/procedure.h"

namespace nimbrel {

std::string AboutPresenter::WarningText() {
    const std::string product = App::productName();
    return "Warning: " + product +
           " is protected by copyright law and international treaties. Unauthorised reproduction or "
           "distribution of this program, or of any part of it, may result in civil and criminal penalties "
           "and will be prosecuted to the fullest extent the law allows. " +
           product + " is provided \"as is\", without warranty of any kind.";
}

void AboutPresenter::Form_Load() {
    Procedure proc{app_, "frmAbout.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { view_.setToolbarImages(); });
        step([&] { view_.setProductName(App::productName()); });
        step([&] { view_.setVersion("Version: " + App::fullVersion()); });
        step([&] { view_.setDescription(App::fileDescription()); });
        step([&] { view_.setCopyright(App::copyright()); });
    });
}

void AboutPresenter::Toolbar_ButtonClick(std::string_view key) {
    if (key == "Close") {
        view_.closeWindow();
    } else if (key == "Website") {
        view_.openWebAddress(app_.config.vendorUrl);
    }
}

}  // namespace nimbrel
