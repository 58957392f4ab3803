#pragma once
// What the splash window decides: the picture beside the program that replaces the built-in banner, the
// version text and its place, how long it stays and which keys close it.
#include <cstdint>
#include <string>

#include "core/twips.h"

namespace nimbrel {

class App;

class SplashView {
public:
    virtual ~SplashView() = default;
    // Takes the picture in the file instead of the banner; false when the file holds no picture the
    // window can decode (the banner stays).
    virtual bool loadPicture(const std::string& path) = 0;
    virtual void showPicture() = 0;
    // The window takes the picture's size.
    virtual void fitToPicture() = 0;
    virtual void setVersionText(const std::string& text) = 0;
    // Starts the one-shot timer of kIntervalMs.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    virtual void closeWindow() = 0;
};

class SplashPresenter {
public:
    static constexpr int kIntervalMs = 5000;
    // The classic run-time error of a file that holds no picture.
    static constexpr int32_t kInvalidPicture = 481;
    // The version label's place and size on the banner.
    static constexpr TwipsRect kVersionLabel{7920, 2280, 3405, 345};

    SplashPresenter(App& app, SplashView& view) : app_(app), view_(view) {}

    // "frmSplash.Form_Load".
    void Form_Load();
    // The window is on the screen: the time starts.
    void Shown();
    // A key was pressed; only keys that type a character (letters, digits, Space, Enter, Escape...)
    // close it, not Shift, the arrows or the function keys. True when the key was taken.
    bool KeyPress(bool typesCharacter);
    // "frmSplash.CloseMe": the timer ran out or a key closed it.
    void CloseMe();

private:
    App& app_;
    SplashView& view_;
};

}  // namespace nimbrel
