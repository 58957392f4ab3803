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

// One line of a section: its kind and pieces.
ReportRow parseRow(std::string_view line) {
    ReportRow row;
    if (line.size() >= 8 && line.substr(0, 4) == "*** " && line.substr(line.size() - 4) == " ***") {
        row.kind = RowKind::Notice;
        row.value = std::string(line.substr(4, line.size() - 8));
        return row;
    }
    const auto tab = line.find('\t');
    if (tab != std::string_view::npos) {
        // The label ends at the first TAB; the TABs that line up the column come before ": ".
        size_t at = tab;
        while (at < line.size() && line[at] == '\t') ++at;
        if (line.substr(at, 2) == ": " || line.substr(at) == ":") {
            row.kind = RowKind::Detail;
            row.label = std::string(line.substr(0, tab));
            row.value = at + 2 <= line.size() ? std::string(line.substr(at + 2)) : std::string();
            return row;
        }
        const std::string_view number = line.substr(0, tab);
        if (number.size() >= 2 && number.back() == '.' && allDigits(number.substr(0, number.size() - 1))) {
            row.kind = RowKind::Numbered;
            row.label = std::string(number);
            row.value = std::string(line.substr(tab + 1));
            return row;
        }
    }
    // A row without the TABs ("Website: address").
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos && colon > 0 && line.find('\t') == std::string_view::npos) {
        row.kind = RowKind::Detail;
        row.label = std::string(line.substr(0, colon));
        row.value = std::string(line.substr(colon + 2));
        return row;
    }
    row.kind = RowKind::Text;
    row.value = std::string(line);
    return row;
}

}  // namespace

std::string ReportSection::name() const {
    const auto at = title.rfind(kCount);
    if (at == std::string::npos || title.back() != ')') return title;
    if (!allDigits(std::string_view(title).substr(at + kCount.size(), title.size() - at - kCount.size() - 1)))
        return title;
    return title.substr(0, at);
}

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

SavedLog ReadSavedLog(std::string_view text) {
    SavedLog log;
    // A UTF-8 byte order mark, as an editor may add when the file was saved again.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int header = -1;          // index of the header section, once it has a row
    int current = -1;         // the banner section the next rows belong to, -1 outside every banner
    std::string group;        // the heading in force in the current section
    bool footerSeen = false;  // the footer's prose line was read
    bool started = false;     // the opening rule and title line were read
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto lf = text.find('\n', pos);
        const bool whole = lf != std::string_view::npos;
        std::string_view line = text.substr(pos, whole ? lf - pos : std::string_view::npos);
        pos = whole ? lf + 1 : text.size();
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNo;
        if (!started) {
            // The opening: a full rule, then "<product> Session Log<TABs>: Version: <version>".
            if (lineNo == 1) {
                if (!isRule(line, '=')) return log;
                continue;
            }
            const auto tab = line.find('\t');
            const std::string_view title = line.substr(0, tab);
            constexpr std::string_view kTitle = " Session Log";
            if (tab == std::string_view::npos || title.size() <= kTitle.size() ||
                title.substr(title.size() - kTitle.size()) != kTitle)
                return log;
            size_t at = tab;
            while (at < line.size() && line[at] == '\t') ++at;
            if (line.substr(at, kVersion.size()) != kVersion) return log;
            log.isLog = true;
            log.product = std::string(title.substr(0, title.size() - kTitle.size()));
            log.version = std::string(line.substr(at + kVersion.size()));
            started = true;
        }
        if (isRule(line, '=')) {
            // The closing rule after the footer: the log is whole.
            if (footerSeen && (whole || line.size() >= 80)) log.complete = true;
            current = -1;
            group.clear();
            continue;
        }
        if (isRule(line, '-')) {
            current = -1;
            group.clear();
            continue;
        }
        // A line cut off by the end of the file holds no trustworthy value.
        if (!whole) break;
        if (line.empty()) continue;
        if (line.size() > 6 && line.substr(0, 3) == "== " && line.substr(line.size() - 3) == " ==") {
            log.sections.push_back(ReportSection{std::string(line.substr(3, line.size() - 6)), {}});
            current = static_cast<int>(log.sections.size()) - 1;
            group.clear();
            continue;
        }
        ReportRow row = parseRow(line);
        if (current < 0 && row.kind == RowKind::Text && line.substr(0, kFooter.size()) == kFooter)
            footerSeen = true;
        int target = current;
        if (target < 0) {
            if (header < 0) {
                log.sections.insert(log.sections.begin(), ReportSection{SavedLog::kHeaderSection, {}});
                header = 0;
                // Every banner section moved one place on.
                if (current >= 0) ++current;
            }
            target = header;
        }
        if (row.kind == RowKind::Text && current >= 0) {
            // A heading: the rows under it take its name.
            row.kind = RowKind::Heading;
            group = row.value;
        } else if (row.kind != RowKind::Notice) {
            row.group = current >= 0 ? group : std::string();
        }
        log.sections[static_cast<size_t>(target)].rows.push_back(std::move(row));
    }
    // A file that ends right after its footer line, without the closing rule, is cut off too.
    return log;
}

}  // namespace nimbrel
