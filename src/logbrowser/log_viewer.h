#pragma once
// The two log viewers' decisions: frmLogDetails shows one saved log file, frmSession the current Session
// Log. Both are read-only and close through their one "Close" button.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/toolbar_keys.h"

namespace platform {
class InputFile;
}

namespace nimbrel {

class App;

class LogViewerView {
public:
    virtual ~LogViewerView() = default;
    // The file label (frmLogDetails only).
    virtual void setFile(const std::string& path) = 0;
    // The whole text, valid UTF-8, replacing what was shown (or, for a view that takes pieces, the
    // first piece of it).
    virtual void setText(std::string text) = 0;
    // A view that takes a long file in pieces: setText gets the first, appendText the ones after it.
    virtual bool takesPieces() const { return false; }
    // The next piece, valid UTF-8, after what was shown.
    virtual void appendText(std::string piece) { (void)piece; }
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
    // Tab stops every 8 characters, but for the log's detail rows (a label, 1 to 4 TABs, ": "): their TAB
    // counts were chosen for the pane's proportional font, so in the viewers each row gets stops of its
    // own that bring its colon to one column for all, past the longest label, as the pane lines them up.
    static constexpr int kTabColumns = 8, kColonColumn = 24;
    // The tab stops of one line (no line end), in character columns from the line's start; empty for a
    // line that keeps the every-8 stops. The file itself is never changed.
    static std::vector<int> RowTabStops(std::string_view line);
    // The column a TAB at column reaches: the next of stops (RowTabStops), past them every 8 columns.
    static int NextTabColumn(const std::vector<int>& stops, int column);
};

// A file's bytes turned into UTF-8 piece by piece as TextAsUtf8 turns the whole file: UTF-8 when all of
// it is valid UTF-8, the Windows code page 1252 otherwise.
class PieceDecoder {
public:
    // codePage: the whole file is read as the code page.
    explicit PieceDecoder(bool codePage = false) : codePage_(codePage) {}
    // The piece's text; last: the end of the file. restart: the file turned out not to be UTF-8 after
    // text that reads otherwise in the code page was given out; it must be read again from its start
    // (the decoder then reads it as the code page).
    std::string decode(std::string_view bytes, bool last, bool& restart);

private:
    bool codePage_ = false;   // the rest is read as code page 1252
    bool asciiSoFar_ = true;  // what was given out reads the same either way
    std::string carry_;       // a UTF-8 sequence cut by the piece's end
};

class LogDetails {
public:
    static constexpr const char* kCaption = "Log Details";
    // What the first screen costs to read, and each piece after it.
    static constexpr size_t kFirstPieceBytes = 64 * 1024, kPieceBytes = 1024 * 1024;
    LogDetails(App& app, LogViewerView& view);
    ~LogDetails();
    // "frmLogDetails.Form_Load": the label and the text of app.selectedLogPath.
    void Form_Load();
    // "frmLogDetails.ReadLog": the file into the view (its first piece, for a view that takes pieces);
    // a missing file is created empty first.
    void ReadLog(const std::string& path);
    // The next piece into a view that takes pieces; false once the whole file is in.
    bool ReadMore();
    bool reading() const { return in_ != nullptr; }
    // "frmLogDetails.Toolbar_ButtonClick": "Close" runs CloseMe.
    void Toolbar_ButtonClick(std::string_view key);
    // "frmLogDetails.CloseMe".
    void CloseMe();

private:
    // Opens path and gives the view its first piece (setText); false when the file is empty.
    bool startPieces(const std::string& path, bool codePage);
    App& app_;
    LogViewerView& view_;
    std::unique_ptr<platform::InputFile> in_;
    std::string path_;
    PieceDecoder decoder_;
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
