#pragma once
// The output pane on a RichEdit control: the Session Log as the document has it (runs with their bold,
// size and colour, each paragraph's indent, tab stops every half inch), kept up to date as the document
// grows, is cleared or re-indents its current paragraph.
#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <string_view>
#include <vector>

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

    // A row's tab stops at the given DPI, in twips from the pane's edge: the rows' TAB counts were chosen
    // for the text widths at 96 DPI, where each row's first TAB reaches the stop after its label. Text
    // measured at another DPI is a little narrower or wider, so a label that ends near a stop would reach
    // another one and put its colon out of the column. The row's stops start at the one its label reaches
    // at 96 DPI (with one stop just after a label that has grown past it).
    // labelTwips96 and labelTwips are the label's end (indent included) at 96 DPI and at the pane's DPI.
    static std::vector<int> RowTabStops(int labelTwips96, int labelTwips);

private:
    void appended(std::string_view text, const TextFormat& format);
    void cleared();
    void setCurrentIndent(int twips);
    void insert(const std::wstring& text, const TextFormat& format);
    void moveToEnd();
    // The label's end in twips (indent included) with the format's font measured at the DPI.
    int labelEnd(const std::wstring& label, const TextFormat& format, int indentTwips, int dpi) const;
    // Sets the current paragraph's tab stops for its label (the text before its first TAB).
    void fitRowTabs(const std::wstring& label, const TextFormat& format, int indentTwips);

    HWND edit_;
    SessionLog& log_;
    // The current paragraph: its text so far, and its tab stops once its label is known.
    std::wstring line_;
    std::vector<int> lineTabs_;
};

}  // namespace nimbrel::win32
