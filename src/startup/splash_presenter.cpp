#include "startup/splash_presenter.h"

#include "core/app.h"
#include "core/procedure.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace nimbrel {

void SplashPresenter::Form_Load() {
    Procedure proc{app_, "frmSplash.Form_Load"};
    proc.run([&](Step& step) {
        const std::string path = app_.join(app_.facts.programFolder, "banner.jpg");
        step([&] {
            const auto attributes = app_.platform.fs.attributes(path);
            if (!attributes || (*attributes & platform::attr::kDirectory)) return;
            if (!view_.loadPicture(path)) platform::raise(kInvalidPicture, "Invalid picture");
        });
        step([&] { view_.showPicture(); });
        step([&] { view_.fitToPicture(); });
        step([&] { view_.setVersionText("Version " + App::fullVersion()); });
    });
}

void SplashPresenter::Shown() { view_.startTimer(); }

bool SplashPresenter::KeyPress(bool typesCharacter) {
    if (!typesCharacter) return false;
    CloseMe();
    return true;
}

void SplashPresenter::CloseMe() {
    view_.stopTimer();
    view_.closeWindow();
}

}  // namespace nimbrel
