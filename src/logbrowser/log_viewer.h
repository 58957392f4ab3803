#pragma once
// The two log viewers' decisions: frmLogDetails shows one saved log file, frmSession the current Session
// Log. Both are read-only and close through their one "Close" button.
#include <array>
#include <string>
#include <string_view>

#include "core/toolbar_keys.h"

namespace nimbrel {

class App;

class LogViewerView {
public:
    virtual ~LogViewerView() = default;
    // The file label (frmLogDetails only).
    virtual void setFile(const std::string& path) = 0;
    // The whole text, valid UTF-8, replacing what was shown.
    virtual void setText(std::string text) = 0;
    virtual void closeWindow() = 0;
};

// What the two viewers' windows share: one "Close" button, the size in twips, the status text.
struct LogViewerLayout {
    // Enter or Escape closes.
    static constexpr std::array<ToolbarButton, 1> kToolbarButtons{
        {{"Close", "Close", {kEnterKey, kEscapeKey}}}};
    static constexpr std::array<const char*, 1> kToolbarKeys = KeysOf(kToolbarButtons);
    static constexpr int kWidth = 12000, kHeight = 7500;
    static constexpr const char* kStatus = "Ready";
    // The text's fixed-pitch font.
    static constexpr const char* kFontFace = "Courier New";
    static constexpr int kFontPoints = 10;
};

class LogDetails {
public:
    static constexpr const char* kCaption = "Log Details";
    LogDetails(App& app, LogViewerView& view) : app_(app), view_(view) {}
    // "frmLogDetails.Form_Load": the label and the text of app.selectedLogPath.
    void Form_Load();
    // "frmLogDetails.ReadLog": the whole file into the view; a missing file is created empty first.
    void ReadLog(const std::string& path);
    // "frmLogDetails.Toolbar_ButtonClick": "Close" runs CloseMe.
    void Toolbar_ButtonClick(std::string_view key);
    // "frmLogDetails.CloseMe".
    void CloseMe();

private:
    App& app_;
    LogViewerView& view_;
};

class SessionDetails {
public:
    static constexpr const char* kCaption = "Session Details";
    SessionDetails(App& app, LogViewerView& view) : app_(app), view_(view) {}
    // "frmSession.Form_Load": a snapshot of the output pane's plain text.
    void Form_Load();
    // "frmSession.Toolbar_ButtonClick".
    void Toolbar_ButtonClick(std::string_view key);
    // "frmSession.CloseMe".
    void CloseMe();

private:
    App& app_;
    LogViewerView& view_;
};

}  // namespace nimbrel
