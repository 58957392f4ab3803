#include "compare/log_reader.h"

#include <cctype>

namespace nimbrel {

namespace {

bool isRule(std::string_view line, char c) {
    if (line.size() < 10) return false;
    for (char ch : line)
        if (ch != c) return false;
    return true;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

constexpr std::string_view kCount = " (Count: ";
constexpr std::string_view kFooter = "This Session Log was created by ";
constexpr std::string_view kVersion = ": Version: ";

// One line of a section: its kind and pieces (views into the line).
RowView parseRow(std::string_view line) {
    RowView row;
    if (line.size() >= 8 && line.substr(0, 4) == "*** " && line.substr(line.size() - 4) == " ***") {
        row.kind = RowKind::Notice;
        row.value = line.substr(4, line.size() - 8);
        return row;
    }
    const auto tab = line.find('\t');
    if (tab != std::string_view::npos) {
        // The label ends at the first TAB; the TABs that line up the column come before ": ".
        size_t at = tab;
        while (at < line.size() && line[at] == '\t') ++at;
        if (line.substr(at, 2) == ": " || line.substr(at) == ":") {
            row.kind = RowKind::Detail;
            row.label = line.substr(0, tab);
            row.value = at + 2 <= line.size() ? line.substr(at + 2) : std::string_view();
            return row;
        }
        const std::string_view number = line.substr(0, tab);
        if (number.size() >= 2 && number.back() == '.' && allDigits(number.substr(0, number.size() - 1))) {
            row.kind = RowKind::Numbered;
            row.label = number;
            row.value = line.substr(tab + 1);
            return row;
        }
    }
    // A row without the TABs ("Website: address").
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos && colon > 0 && line.find('\t') == std::string_view::npos) {
        row.kind = RowKind::Detail;
        row.label = line.substr(0, colon);
        row.value = line.substr(colon + 2);
        return row;
    }
    row.kind = RowKind::Text;
    row.value = line;
    return row;
}

// Builds the whole SavedLog.
class Builder : public SavedLogSink {
public:
    explicit Builder(SavedLog& log) : log_(log) {}
    void opening(std::string_view product, std::string_view version) override {
        log_.product = std::string(product);
        log_.version = std::string(version);
    }
    void section(std::string_view title) override {
        log_.sections.push_back(ReportSection{std::string(title), {}});
    }
    void row(bool header, const RowView& r) override {
        ReportRow row{r.kind, std::string(r.group), std::string(r.label), std::string(r.value)};
        if (header) {
            if (!headerMade_) {
                // Rows outside every banner gather in one section, the first one.
                log_.sections.insert(log_.sections.begin(), ReportSection{SavedLog::kHeaderSection, {}});
                headerMade_ = true;
            }
            log_.sections.front().rows.push_back(std::move(row));
        } else {
            log_.sections.back().rows.push_back(std::move(row));
        }
    }

private:
    SavedLog& log_;
    bool headerMade_ = false;
};

}  // namespace

std::string_view SectionNameOf(std::string_view title) {
    const auto at = title.rfind(kCount);
    if (at == std::string_view::npos || title.empty() || title.back() != ')') return title;
    if (!allDigits(title.substr(at + kCount.size(), title.size() - at - kCount.size() - 1))) return title;
    return title.substr(0, at);
}

std::string ReportSection::name() const { return std::string(SectionNameOf(title)); }

long long ReportSection::count() const {
    const std::string n = name();
    if (n.size() == title.size()) return -1;
    const std::string digits =
        title.substr(n.size() + kCount.size(), title.size() - n.size() - kCount.size() - 1);
    return digits.size() > 18 ? -1 : std::stoll(digits);
}

size_t SavedLog::rowCount() const {
    size_t n = 0;
    for (const auto& s : sections) n += s.rows.size();
    return n;
}

const ReportRow* SavedLog::find(std::string_view section, std::string_view label,
                                std::string_view group) const {
    for (const auto& s : sections) {
        if (s.name() != section && s.title != section) continue;
        for (const auto& r : s.rows)
            if (r.label == label && (group.empty() || r.group == group)) return &r;
    }
    return nullptr;
}

LogScan ScanSavedLog(LogLines& lines, SavedLogSink& sink) {
    LogScan scan;
    bool inBanner = false;    // the rows go to the latest banner's section
    std::string group;        // the heading in force in the current section
    bool footerSeen = false;  // the footer's prose line was read
    bool started = false;     // the opening rule and title line were read
    size_t lineNo = 0;
    std::string_view line;
    bool whole = false;
    while (lines.next(line, whole)) {
        ++lineNo;
        // A UTF-8 byte order mark, as an editor may add when the file was saved again.
        if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (!started) {
            // The opening: a full rule, then "<product> Session Log<TABs>: Version: <version>". The
            // first line that differs shows the file is no log, and nothing more of it is read.
            if (lineNo == 1) {
                if (!isRule(line, '=')) return scan;
                continue;
            }
            const auto tab = line.find('\t');
            const std::string_view title = line.substr(0, tab);
            constexpr std::string_view kTitle = " Session Log";
            if (tab == std::string_view::npos || title.size() <= kTitle.size() ||
                title.substr(title.size() - kTitle.size()) != kTitle)
                return scan;
            size_t at = tab;
            while (at < line.size() && line[at] == '\t') ++at;
            if (line.substr(at, kVersion.size()) != kVersion) return scan;
            scan.isLog = true;
            sink.opening(title.substr(0, title.size() - kTitle.size()), line.substr(at + kVersion.size()));
            started = true;
        }
        if (isRule(line, '=')) {
            // The closing rule after the footer: the log is whole.
            if (footerSeen && (whole || line.size() >= 80)) scan.complete = true;
            inBanner = false;
            group.clear();
            continue;
        }
        if (isRule(line, '-')) {
            inBanner = false;
            group.clear();
            continue;
        }
        // A line cut off by the end of the file holds no trustworthy value.
        if (!whole) break;
        if (line.empty()) continue;
        if (line.size() > 6 && line.substr(0, 3) == "== " && line.substr(line.size() - 3) == " ==") {
            sink.section(line.substr(3, line.size() - 6));
            inBanner = true;
            group.clear();
            continue;
        }
        RowView row = parseRow(line);
        if (!inBanner && row.kind == RowKind::Text && line.substr(0, kFooter.size()) == kFooter)
            footerSeen = true;
        if (row.kind == RowKind::Text && inBanner) {
            // A heading: the rows under it take its name.
            row.kind = RowKind::Heading;
            group = std::string(row.value);
            row.value = group;
        } else if (row.kind != RowKind::Notice) {
            row.group = inBanner ? std::string_view(group) : std::string_view();
        }
        sink.row(!inBanner, row);
    }
    // A file that ends right after its footer line, without the closing rule, is cut off too.
    return scan;
}

SavedLog ReadSavedLog(std::string_view text) {
    TextLines lines(text);
    return ReadSavedLog(lines);
}

SavedLog ReadSavedLog(LogLines& lines) {
    SavedLog log;
    Builder builder(log);
    const LogScan scan = ScanSavedLog(lines, builder);
    log.isLog = scan.isLog;
    log.complete = scan.complete;
    return log;
}

}  // namespace nimbrel
