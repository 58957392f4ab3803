#include "win32/output_pane_win32.h"

#include <richedit.h>

#include <algorithm>
#include <string>

#include "win32/window_support.h"

namespace nimbrel::win32 {

OutputPane::OutputPane(HWND edit, SessionLog& log) : edit_(edit), log_(log) {
    // The log is a document: black on white, red where the log says, whatever the desktop's colours.
    SendMessageW(edit_, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    SetWindowTextW(edit_, L"");
    bool first = true;
    for (const Paragraph& p : log_.paragraphs()) {
        if (!first) insert(L"\r", p.runs.empty() ? log_.format() : p.runs.front().format);
        first = false;
        line_.clear();
        lineTabs_.clear();
        setCurrentIndent(p.indentTwips);
        for (const TextRun& run : p.runs) {
            const std::wstring text = widen(run.text);
            fitRowTabs(text, run.format, p.indentTwips);
            insert(text, run.format);
        }
    }
    log_.setObserver({[this](std::string_view t, const TextFormat& f) { appended(t, f); },
                      [this] { cleared(); }, [this](int tw) { setCurrentIndent(tw); }});
}

OutputPane::~OutputPane() { log_.setObserver({}); }

std::wstring OutputPane::text() const { return richEditText(edit_); }

void OutputPane::moveToEnd() {
    CHARRANGE end{-1, -1};
    SendMessageW(edit_, EM_EXSETSEL, 0, LPARAM(&end));
}

void OutputPane::setCurrentIndent(int twips) {
    moveToEnd();
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS;
    pf.dxStartIndent = twips;
    // The control measures tab stops from the pane's edge, so indented rows share their columns.
    if (lineTabs_.empty()) {
        pf.cTabCount = kTabStops;
        for (int k = 0; k < kTabStops; ++k) pf.rgxTabs[k] = (k + 1) * kTabStepTwips;
    } else {
        pf.cTabCount = SHORT(std::min<size_t>(lineTabs_.size(), MAX_TAB_STOPS));
        for (int k = 0; k < pf.cTabCount; ++k) pf.rgxTabs[k] = lineTabs_[size_t(k)];
    }
    SendMessageW(edit_, EM_SETPARAFORMAT, 0, LPARAM(&pf));
}

std::vector<int> OutputPane::RowTabStops(int labelTwips96, int labelTwips) {
    // The stop a TAB after the label reaches at 96 DPI: the first beyond the label's end.
    int next = labelTwips96 / kTabStepTwips + 1;
    std::vector<int> stops;
    if (labelTwips >= next * kTabStepTwips) {
        // Grown past it: the first TAB stops just after the label, the next one where it would have.
        stops.push_back(labelTwips + 15);
        ++next;
    }
    for (int k = next; int(stops.size()) < kTabStops; ++k) stops.push_back(k * kTabStepTwips);
    return stops;
}

int OutputPane::labelEnd(const std::wstring& label, const TextFormat& f, int indentTwips, int dpi) const {
    std::string family = log_.fontName();
    if (auto comma = family.find(','); comma != std::string::npos) family.resize(comma);
    if (family.empty()) family = "Arial";
    HFONT font = makeFont(widen(family).c_str(), f.fontHalfPoints / 2.0, f.bold, dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, label.c_str(), int(label.size()), &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return indentTwips + int(extent.cx * 1440.0 / dpi + 0.5);
}

void OutputPane::fitRowTabs(const std::wstring& piece, const TextFormat& format, int indentTwips) {
    if (!lineTabs_.empty()) return;
    const size_t tab = piece.find(L'\t');
    if (tab == std::wstring::npos) {
        line_ += piece;
        return;
    }
    const std::wstring label = line_ + piece.substr(0, tab);
    line_ += piece;
    // The control measures its text at the screen's DPI times its zoom.
    int dpi = dpiOf(edit_);
    WPARAM num = 0;
    LPARAM den = 0;
    if (SendMessageW(edit_, EM_GETZOOM, WPARAM(&num), LPARAM(&den)) && num > 0 && den > 0)
        dpi = std::max(1, int(dpi * double(num) / double(den) + 0.5));
    lineTabs_ =
        RowTabStops(labelEnd(label, format, indentTwips, 96), labelEnd(label, format, indentTwips, dpi));
    setCurrentIndent(indentTwips);
}

void OutputPane::insert(const std::wstring& text, const TextFormat& f) {
    moveToEnd();
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = f.bold ? CFE_BOLD : 0;
    cf.yHeight = f.fontHalfPoints * 10;  // twips
    const uint32_t c = f.colour & 0xFFFFFF;
    cf.crTextColor = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    std::string family = log_.fontName();
    // "Arial, Regular" names the family and the style.
    if (auto comma = family.find(','); comma != std::string::npos) family.resize(comma);
    if (family.empty()) family = "Arial";
    lstrcpynW(cf.szFaceName, widen(family).c_str(), LF_FACESIZE);
    SendMessageW(edit_, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    SendMessageW(edit_, EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
}

void OutputPane::appended(std::string_view text, const TextFormat& format) {
    // The paragraph that receives the text takes the indent in force; its line end carries it on to the
    // next paragraph, which a later indent change may re-indent.
    setCurrentIndent(format.indentTwips);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            const std::wstring wide = widen(line);
            fitRowTabs(wide, format, format.indentTwips);
            insert(wide, format);
        }
        if (end == std::string_view::npos) break;
        insert(L"\r", format);
        // The next paragraph starts with the default stops until its own label is known.
        line_.clear();
        lineTabs_.clear();
        setCurrentIndent(format.indentTwips);
        start = end + 1;
    }
}

void OutputPane::cleared() {
    line_.clear();
    lineTabs_.clear();
    SetWindowTextW(edit_, L"");
    setCurrentIndent(log_.format().indentTwips);
}

}  // namespace nimbrel::win32
