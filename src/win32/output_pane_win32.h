#pragma once
// The output pane on a RichEdit control: the Session Log as the document has it (runs with their bold,
// size and colour, each paragraph's indent, tab stops every half inch), kept up to date as the document
// grows, is cleared or re-indents its current paragraph.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string_view>

#include "core/session_log.h"

namespace nimbrel::win32 {

class OutputPane {
public:
    // Tab stops every half inch, as the rows' TAB counts were chosen for; as many as the control takes.
    static constexpr int kTabStepTwips = 720;
    static constexpr int kTabStops = 32;

    OutputPane(HWND edit, SessionLog& log);
    ~OutputPane();
    OutputPane(const OutputPane&) = delete;
    OutputPane& operator=(const OutputPane&) = delete;

    // The control's text with CR LF line ends.
    std::wstring text() const;

private:
    void appended(std::string_view text, const TextFormat& format);
    void cleared();
    void setCurrentIndent(int twips);
    void insert(const std::wstring& text, const TextFormat& format);
    void moveToEnd();

    HWND edit_;
    SessionLog& log_;
};

}  // namespace nimbrel::win32
