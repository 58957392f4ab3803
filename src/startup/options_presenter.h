#pragma once
// What the Options window decides: which setting each control shows, the load and the save, the rule
// that AutoSend waits on e-mail, and the status texts. The window shows and forwards.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/toolbar_keys.h"

namespace nimbrel {

class App;

// What the presenter asks of the window.
class OptionsView {
public:
    virtual ~OptionsView() = default;
    virtual void setToolbarImages() = 0;
    // A flag's check box: 0 unchecked, 1 checked, 2 greyed (the presenter passes no other value).
    virtual void setFlag(Setting setting, int value) = 0;
    virtual int flag(Setting setting) = 0;
    virtual void setEmailTo(const std::string& text) = 0;
    virtual std::string emailTo() = 0;
    virtual void enableGeneral() = 0;
    virtual void setAutoSendEnabled(bool enabled) = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void closeWindow() = 0;
};

class OptionsPresenter {
public:
    // The toolbar's buttons, left to right, with their keys. The check boxes hold the caption letters,
    // so Save and Close take the keys of a dialog: Ctrl+S or Enter saves, Escape closes.
    static constexpr std::array<ToolbarButton, 2> kToolbarButtons{
        {{"Save", "Save", {CtrlKey('S'), kEnterKey}}, {"Close", "Close", {kEscapeKey}}}};
    static constexpr std::array<const char*, 2> kToolbarKeys = KeysOf(kToolbarButtons);

    OptionsPresenter(App& app, OptionsView& view) : app_(app), view_(view) {}

    // The classic run-time error of a value a check box cannot take.
    static constexpr int32_t kInvalidPropertyValue = 380;
    // A flag's value as its check box takes it: 0, 1 or 2; any other raises "Invalid property value",
    // as the control does.
    static int CheckBoxValue(int value);
    // A click on a flag's check box: an unchecked or greyed one becomes checked, a checked one unchecked.
    // Grey is a value only the settings file gives; no click makes it.
    static int CheckBoxClicked(int value);
    // Whether a check box's value counts as checked: a greyed box is not.
    static bool IsChecked(int value) { return value == 1; }

    // Every setting in the window's order: the ACCPAC frame, then the General frame; and its check boxes
    // alone, in the same order.
    static const std::vector<Setting>& SettingsInWindowOrder();
    static const std::vector<Setting>& FlagsInWindowOrder();

    // "frmOptions.Form_Load": every control from the settings file.
    void Form_Load();
    // Activation and a click on Disable Email: AutoSend is available only while e-mail is, that is while
    // the Disable Email box is not checked.
    void chkEmail_Click();
    // "frmOptions.SaveMe": every control written back; "Options saved!" only when all were written.
    void SaveMe();
    // "frmOptions.Toolbar_ButtonClick": "Save" or "Close".
    void Toolbar_ButtonClick(std::string_view key);

private:
    App& app_;
    OptionsView& view_;
};

}  // namespace nimbrel
