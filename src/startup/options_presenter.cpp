#include "startup/options_presenter.h"

#include "core/app.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

const std::vector<Setting>& OptionsPresenter::SettingsInWindowOrder() {
    // The file's order but for the ACCPAC frame, whose first box is Disable ACCPAC.
    static const std::vector<Setting> order{Setting::DisableACCPAC, Setting::LogTimers, Setting::SplashScreen,
                                            Setting::DisableEmail,  Setting::EmailTo,   Setting::AutoSend,
                                            Setting::AutoClose};
    return order;
}

const std::vector<Setting>& OptionsPresenter::FlagsInWindowOrder() {
    static const std::vector<Setting> flags = [] {
        std::vector<Setting> v;
        for (Setting s : SettingsInWindowOrder())
            if (Describe(s).flag) v.push_back(s);
        return v;
    }();
    return flags;
}

int OptionsPresenter::CheckBoxValue(int value) {
    if (value < 0 || value > 2) platform::raise(kInvalidPropertyValue, "Invalid property value");
    return value;
}

void OptionsPresenter::Form_Load() {
    Procedure proc{app_, "frmOptions.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { view_.setToolbarImages(); });
        for (Setting s : FlagsInWindowOrder()) {
            step([&] { view_.setFlag(s, CheckBoxValue(ToWholeNumber(modINI::Read(app_, s)))); });
        }
        step([&] { view_.setEmailTo(modINI::Read(app_, Setting::EmailTo)); });
        step([&] { view_.enableGeneral(); });
    });
}

int OptionsPresenter::CheckBoxClicked(int value) { return IsChecked(value) ? 0 : 1; }

void OptionsPresenter::chkEmail_Click() {
    // With e-mail disabled there is nothing to send automatically; the value is kept.
    view_.setAutoSendEnabled(!IsChecked(view_.flag(Setting::DisableEmail)));
}

void OptionsPresenter::SaveMe() {
    Procedure proc{app_, "frmOptions.SaveMe"};
    proc.run([&](Step& step) {
        bool allWritten = true;
        for (Setting s : SettingsInWindowOrder()) {
            step([&] {
                const std::string value =
                    s == Setting::EmailTo ? view_.emailTo() : std::to_string(view_.flag(s));
                if (!modINI::Write(app_, s, value)) {
                    allWritten = false;
                    const std::string why = app_.platform.profile.writeFailure();
                    platform::raise(platform::err::kPermissionDenied,
                                    "The setting " + std::string(Describe(s).key) +
                                        " could not be written to " + app_.facts.settingsPath +
                                        (why.empty() ? "" : " (" + why + ")"));
                }
            });
        }
        // Only a complete save is reported as one.
        view_.setStatus(allWritten ? "Options saved!" : "Options NOT saved!");
    });
}

void OptionsPresenter::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmOptions.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Save") {
                SaveMe();
            } else if (key == "Close") {
                view_.closeWindow();
            }
        });
    });
}

}  // namespace nimbrel
