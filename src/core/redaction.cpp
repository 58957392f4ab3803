#include "core/redaction.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/settings.h"
#include "core/text.h"

namespace nimbrel {

namespace {

constexpr PersonalKind kKinds[] = {
    PersonalKind::Computer, PersonalKind::User,      PersonalKind::Domain,       PersonalKind::Address,
    PersonalKind::Email,    PersonalKind::CompanyId, PersonalKind::CompanyName,  PersonalKind::AccpacUser,
    PersonalKind::Server,   PersonalKind::Owner,     PersonalKind::Organisation, PersonalKind::Name};

// One code point of UTF-8 at i: its value and length; a byte that starts no valid sequence is taken
// alone, as a code point of its own value above every letter table.
struct CodePoint {
    char32_t value;
    size_t length;
};

CodePoint decodeAt(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {c, 1};
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c < 0xE0 && cont(i + 1)) return {char32_t((c & 0x1F) << 6 | (b(i + 1) & 0x3F)), 2};
    if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2)) {
        const char32_t v = (c & 0x0F) << 12 | (b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) return {v, 3};
    }
    if (c >= 0xF0 && c < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        const char32_t v =
            (c & 0x07) << 18 | (b(i + 1) & 0x3F) << 12 | (b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F);
        if (v >= 0x10000 && v <= 0x10FFFF) return {v, 4};
    }
    return {static_cast<char32_t>(0x110000 + c), 1};
}

// The code point that ends just before i.
CodePoint decodeBefore(std::string_view s, size_t i) {
    size_t start = i - 1;
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const CodePoint cp = decodeAt(s, start);
    if (start + cp.length == i) return cp;
    return decodeAt(s, i - 1);
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const CodePoint cp = decodeAt(s, i);
        if (cp.value >= 0x110000) return false;
        i += cp.length;
    }
    return true;
}

// The small letter of a capital whose UTF-8 form has the same length; any other code point itself.
char32_t foldCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return (c % 2 == 1) == oddCapitals ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

void encodeInto(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
    } else {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A letter or a digit of any script: a value found next to one is part of a longer word ("Jane" in
// "Janet", "Øst" in "Østlund"). Punctuation, symbols and spaces of every script end a word.
bool letterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c >= 0x110000) return true;  // a stray byte: taken as part of the word, so nothing is cut
    if (c <= 0xBF) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
    if (c >= 0x2E00 && c <= 0x2E7F) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xFE10 && c <= 0xFE6F) return false;
    if ((c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
        (c >= 0xFF5B && c <= 0xFF65))
        return false;
    return true;
}

bool wordAt(std::string_view s, size_t i) { return i < s.size() && letterOrDigit(decodeAt(s, i).value); }
bool wordBefore(std::string_view s, size_t i, size_t lineStart) {
    return i > lineStart && letterOrDigit(decodeBefore(s, i).value);
}

bool hexByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

// Rows whose whole value is the report's own: times, sizes, versions, flags, the product's facts.
bool ownRow(std::string_view label, const std::string& product) {
    static constexpr std::string_view kOwn[] = {
        "Session Date",   "Activation Time",     "Startup Time",     "Processing Time",
        "Product Name",   "Product Description", "Executable",       "Acronym",
        "System Type",    "Total Memory",        "Available Memory", "Memory Load",
        "MS-SQL Version", "Pervasive Version",   "Crystal Runtime",  "Crystal Reports",
        "Excel Version",  "Outlook Version",     "Access Version",   "Word Version",
        "Version",        "Product Series",      "Database Series",  "Remote Connection"};
    if (std::find(std::begin(kOwn), std::end(kOwn), label) != std::end(kOwn)) return true;
    if (!product.empty() && label.size() == product.size() + 12 && label.starts_with(product) &&
        label.ends_with(" Session Log"))
        return true;
    for (const SettingInfo& s : SettingsTable())
        if (s.flag && label == s.key) return true;
    return false;
}

// Rows that name the program's own folder and files: the product's name in them is the program's.
bool programPathRow(std::string_view label) {
    return label == "Program Folder" || label == "Logs Folder" || label == "Settings File";
}

bool startsWithFolded(std::string_view lower, size_t at, std::string_view word) {
    return lower.size() >= at + word.size() && lower.substr(at, word.size()) == word;
}

// Where in a text values may stand, line by line: a row's value (unless the row is the report's own),
// a numbered row's value (unless it is a module's description), free text; never a banner, a rule, a
// heading or a fixed note.
template <class Take>
void forEachValueSpan(std::string_view text, const std::string& product, Take take) {
    std::string_view section;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        std::string_view label;
        size_t from = std::string_view::npos;
        const bool rule = !line.empty() && (line.front() == '=' || line.front() == '-') &&
                          line.find_first_not_of(line.front()) == std::string_view::npos;
        if (line.size() >= 6 && line.starts_with("== ") && line.ends_with(" ==")) {
            section = line.substr(3, line.size() - 6);
        } else if (line.empty() || rule) {
        } else if (const size_t tab = line.find('\t'); tab != std::string_view::npos && tab > 0) {
            const size_t i = line.find_first_not_of('\t', tab);
            label = line.substr(0, tab);
            const bool numbered = label.back() == '.' &&
                                  std::all_of(label.begin(), label.end() - 1,
                                              [](char c) { return digit(static_cast<unsigned char>(c)); }) &&
                                  label.size() > 1;
            if (i != std::string_view::npos && line.substr(i).starts_with(": ")) {
                const std::string_view value = line.substr(i + 2);
                const bool noNetwork = (label == "IP Address" || label == "External IP Address") &&
                                       value == "No network connection";
                if (!ownRow(label, product) && !noNetwork) from = i + 2;
            } else if (numbered) {
                if (!section.starts_with("ACCPAC Modules") && !section.starts_with("ACCPAC Licenses"))
                    from = tab + 1;
            } else {
                label = {};
                from = 0;
            }
        } else if ((line.starts_with("[") && line.ends_with("]")) ||
                   (line.starts_with("*** ") && line.ends_with(" ***")) || section == "Memory Details" ||
                   line.starts_with("This Session Log was created by ") || line.starts_with("Website: ")) {
            // The report's own headings and notes.
        } else {
            from = 0;  // free text
        }
        if (from != std::string_view::npos && from < line.size())
            take(lineStart, lineStart + from, lineEnd, label);
        lineStart = lineEnd;
        while (lineStart < text.size() && (text[lineStart] == '\r' || text[lineStart] == '\n')) ++lineStart;
    }
}

// The end of a name that starts at i: up to a separator, a quote or a character no file name holds.
size_t nameEnd(std::string_view text, size_t i, size_t end, bool spaces) {
    size_t j = i;
    while (j < end) {
        const char c = text[j];
        if (c == '\\' || c == '/' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '|' || c == '*' ||
            c == '?' || c == ',' || c == ';' || c == ':' || c == '\t' || (!spaces && c == ' '))
            break;
        ++j;
    }
    while (j > i && text[j - 1] == ' ') --j;
    return j;
}

struct Place {
    size_t from, to;
    PersonalKind kind;
};

// The places of a span where a value stands by its place: a UNC server, the user's own folder.
void placesIn(std::string_view text, std::string_view lower, size_t from, size_t to,
              std::vector<Place>& out) {
    static constexpr std::string_view kUserFolders[] = {"/home/", "\\users\\", "/users/",
                                                        "\\documents and settings\\"};
    static constexpr std::string_view kShared[] = {"public", "default", "default user", "all users"};
    for (size_t i = from; i + 2 < to; ++i) {
        const char c = text[i];
        if (c != '\\' && c != '/') continue;
        if (c == '\\' && text[i + 1] == '\\' && (i == from || text[i - 1] != '\\') && text[i + 2] != '\\') {
            const size_t end = nameEnd(text, i + 2, to, false);
            if (end > i + 2) out.push_back({i + 2, end, PersonalKind::Server});
            i = end - 1;
            continue;
        }
        if (c == '/' && i == from && text[i + 1] == '/' && text[i + 2] != '/') {
            const size_t end = nameEnd(text, i + 2, to, false);
            if (end > i + 2) out.push_back({i + 2, end, PersonalKind::Server});
            i = end - 1;
            continue;
        }
        for (const std::string_view prefix : kUserFolders) {
            if (prefix.front() != c || !startsWithFolded(lower, i, prefix) || i + prefix.size() > to)
                continue;
            const size_t start = i + prefix.size();
            const size_t end = nameEnd(text, start, to, true);
            if (end > start && std::find(std::begin(kShared), std::end(kShared),
                                         lower.substr(start, end - start)) == std::end(kShared))
                out.push_back({start, end, PersonalKind::User});
            i = std::max(i, end) - 1;
            break;
        }
    }
}

// Where the report's own words stand inside a span: they are never replaced.
void ownWordsIn(std::string_view text, std::string_view lower, size_t from, size_t to, std::string_view label,
                const std::vector<std::string>& phrases, const std::string& productFolded,
                std::vector<std::pair<size_t, size_t>>& out) {
    const std::string_view span = lower.substr(from, to - from);
    auto all = [&](std::string_view phrase, bool bounded) {
        if (phrase.empty()) return;
        for (size_t at = span.find(phrase); at != std::string_view::npos; at = span.find(phrase, at + 1)) {
            const size_t a = from + at, b = a + phrase.size();
            if (bounded && (wordBefore(text, a, from) || (b < to && wordAt(text, b)))) continue;
            out.emplace_back(a, b);
        }
    };
    for (const std::string& phrase : phrases) all(phrase, false);
    if (programPathRow(label)) {
        all(productFolded, true);
        if (label == "Logs Folder") all("logs", true);
    }
    // A unit after a number: "8.00 GB", "3192 Mhz", "45%".
    static constexpr std::string_view kUnits[] = {"bytes", "kb", "mb", "gb", "tb", "pb", "mhz", "ghz", "%"};
    for (size_t i = from; i < to; ++i) {
        if (!digit(static_cast<unsigned char>(text[i]))) continue;
        size_t j = i + 1;
        while (j < to && (digit(static_cast<unsigned char>(text[j])) ||
                          ((text[j] == '.' || text[j] == ',') && j + 1 < to &&
                           digit(static_cast<unsigned char>(text[j + 1])))))
            ++j;
        const size_t unit = j < to && text[j] == ' ' ? j + 1 : j;
        for (const std::string_view u : kUnits) {
            if (!startsWithFolded(lower, unit, u) || unit + u.size() > to) continue;
            if (u != "%" && unit + u.size() < to && wordAt(text, unit + u.size())) continue;
            out.emplace_back(unit, unit + u.size());
            break;
        }
        i = j;
    }
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
            ++i;
            continue;
        }
        const CodePoint cp = decodeAt(out, i);
        if (cp.length == 2) {
            const char32_t folded = foldCodePoint(cp.value);
            if (folded != cp.value && folded >= 0x80 && folded < 0x800) encodeInto(folded, &out[i]);
        }
        i += cp.length;
    }
    return out;
}

const char* Redaction::KindWord(PersonalKind kind) {
    switch (kind) {
        case PersonalKind::Computer:
            return "computer";
        case PersonalKind::User:
            return "user";
        case PersonalKind::Domain:
            return "domain";
        case PersonalKind::Address:
            return "ip";
        case PersonalKind::Email:
            return "email";
        case PersonalKind::CompanyId:
            return "company-id";
        case PersonalKind::CompanyName:
            return "company-name";
        case PersonalKind::AccpacUser:
            return "accpac-user";
        case PersonalKind::Server:
            return "server";
        case PersonalKind::Owner:
            return "owner";
        case PersonalKind::Organisation:
            return "organisation";
        case PersonalKind::Name:
            return "name";
    }
    return "value";
}

std::string Redaction::Placeholder(PersonalKind kind, int number) {
    return std::string(KindWord(kind)) + "-" + std::to_string(number);
}

std::string Redaction::Entry::placeholder() const { return Placeholder(kind, number); }

std::string Redaction::Acceptable(PersonalKind kind, std::string_view raw) {
    if (raw.size() > 4 * kMaxValueBytes) return {};
    std::string value = VisibleControls(trimBlanks(raw));
    // Too short to find without hiding unrelated text, spread over more than one cell of a row, or no
    // name at all.
    if (value.size() < 2 || value.size() > kMaxValueBytes || value.find('\t') != std::string::npos ||
        !validUtf8(value))
        return {};
    if (kind == PersonalKind::Address && (value.starts_with("127.") || value == "::1" || value == "0.0.0.0"))
        return {};
    return value;
}

Redaction::Redaction(OwnWords own) : own_(std::move(own)) {}

void Redaction::seed(std::string_view mapText) {
    mapText = mapText.substr(0, std::min<uint64_t>(mapText.size(), kMapCapBytes));
    std::vector<Entry> lines;
    std::unordered_map<std::string, int> values, placeholders;
    while (!mapText.empty() && lines.size() < kMaxEntries) {
        const size_t end = mapText.find('\n');
        std::string_view line = mapText.substr(0, end);
        mapText = end == std::string_view::npos ? std::string_view{} : mapText.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view placeholder = line.substr(0, tab);
        const std::string_view value = line.substr(tab + 1);
        const size_t dash = placeholder.rfind('-');
        if (dash == std::string_view::npos) continue;
        int number = 0;
        const std::string_view digits = placeholder.substr(dash + 1);
        if (digits.empty() || digits.front() == '0') continue;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc{} || ptr != digits.data() + digits.size() || number < 1 || number > kMaxNumber)
            continue;
        const std::string_view word = placeholder.substr(0, dash);
        const PersonalKind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                                [&](PersonalKind k) { return word == KindWord(k); });
        if (kind == std::end(kKinds)) continue;
        // Only what a run itself would have recorded, exactly as it records it.
        if (value.empty() || Acceptable(*kind, value) != value) continue;
        ++values[FoldCase(value)];
        ++placeholders[std::string(placeholder)];
        lines.push_back(Entry{*kind, number, std::string(value), false});
    }
    for (Entry& e : lines) {
        // A value under two placeholders, or a placeholder for two values: neither line says which.
        if (values[FoldCase(e.value)] != 1 || placeholders[e.placeholder()] != 1) continue;
        if (byValue_.count(FoldCase(e.value)) || byPlaceholder_.count(e.placeholder())) continue;
        remember(std::move(e));
    }
}

int Redaction::nextNumber(PersonalKind kind) const {
    // A placeholder never spells a value being hidden, so a copy never shows one text for two things.
    auto free = [&](int n) {
        const std::string p = Placeholder(kind, n);
        return !byPlaceholder_.count(p) && !byValue_.count(p);
    };
    for (int n = highest_[static_cast<size_t>(kind)] + 1; n <= kMaxNumber; ++n)
        if (free(n)) return n;
    for (int n = 1; n <= kMaxNumber; ++n)
        if (free(n)) return n;
    return 0;
}

void Redaction::add(PersonalKind kind, std::string_view raw) {
    const std::string value = Acceptable(kind, raw);
    if (value.empty()) return;
    if (const auto known = byValue_.find(FoldCase(value)); known != byValue_.end()) {
        entries_[known->second].met = true;
        return;
    }
    const int number = nextNumber(kind);
    if (number == 0) return;
    remember(Entry{kind, number, value, true});
}

void Redaction::remember(Entry entry) {
    int& highest = highest_[static_cast<size_t>(entry.kind)];
    highest = std::max(highest, entry.number);
    byValue_.emplace(FoldCase(entry.value), entries_.size());
    byPlaceholder_.emplace(entry.placeholder(), entries_.size());
    placeholders_.push_back(entry.placeholder());
    entries_.push_back(std::move(entry));
    indexed_ = false;
}

void Redaction::add(const PersonalDetails& details) {
    for (const PersonalValue& v : details) add(v.kind, v.value);
}

void Redaction::addByPlace(std::string_view text) {
    const std::string lower = FoldCase(text);
    std::vector<Place> places;
    forEachValueSpan(text, own_.product, [&](size_t, size_t from, size_t to, std::string_view) {
        placesIn(text, lower, from, to, places);
    });
    for (const Place& p : places) {
        const std::string_view name = text.substr(p.from, p.to - p.from);
        if (name.size() == 1 && name.front() != '\t' && static_cast<unsigned char>(name.front()) >= 0x20) {
            // One letter: hidden only where it stands by its place, never as a word elsewhere.
            if (const auto known = byValue_.find(FoldCase(name)); known != byValue_.end()) {
                entries_[known->second].met = true;
            } else if (const int number = nextNumber(p.kind)) {
                remember(Entry{p.kind, number, std::string(name), true});
            }
            continue;
        }
        add(p.kind, name);
    }
}

void Redaction::index() const {
    pairs_.assign(65536 / 64, 0);
    lengths_.clear();
    for (const Entry& e : entries_) {
        if (e.value.size() < 2) continue;  // found by its place alone
        const std::string v = FoldCase(e.value);
        const unsigned pair =
            unsigned{static_cast<unsigned char>(v[0])} << 8 | static_cast<unsigned char>(v[1]);
        pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
        auto& lengths = lengths_[pair];
        if (std::find(lengths.begin(), lengths.end(), e.value.size()) == lengths.end())
            lengths.push_back(e.value.size());
    }
    for (auto& [pair, lengths] : lengths_) std::sort(lengths.rbegin(), lengths.rend());
    indexed_ = true;
}

std::vector<Redaction::Match> Redaction::matches(std::string_view text) const {
    std::vector<Match> found;
    if (entries_.empty()) return found;
    if (!indexed_) index();
    // The text folded once: a place is then looked up without copying it.
    const std::string lower = FoldCase(text);
    std::vector<std::string> phrases;
    for (const std::string& p : {own_.vendor, own_.supportAddress})
        if (!p.empty()) phrases.push_back(FoldCase(p));
    // The labels inside an organisation's numbered row.
    for (const char* p : {"company database:", "system database:"}) phrases.emplace_back(p);
    const std::string productFolded = FoldCase(own_.product);
    auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    std::vector<std::pair<size_t, size_t>> own;
    std::vector<Place> places;

    // The value that starts at i and ends at a word's end, if any.
    auto valueAt = [&](size_t i, size_t lineStart, size_t lineEnd) -> std::optional<Match> {
        if (i + 1 >= lineEnd) return std::nullopt;
        const unsigned pair =
            unsigned{static_cast<unsigned char>(lower[i])} << 8 | static_cast<unsigned char>(lower[i + 1]);
        if (!(pairs_[pair >> 6] >> (pair & 63) & 1)) return std::nullopt;
        for (const size_t length : lengths_.find(pair)->second) {
            if (i + length > lineEnd) continue;
            const auto hit = byValue_.find(std::string_view(lower).substr(i, length));
            if (hit == byValue_.end()) continue;
            const Entry& e = entries_[hit->second];
            const std::string_view v = e.value;
            const size_t after = i + v.size();
            bool whole = true;
            if (e.kind == PersonalKind::Address) {
                // Not part of a longer address: "10.0.0.1" is not in "10.0.0.12" nor "110.0.0.1"; a
                // port after it ("10.0.0.1:8080") does not hide it.
                const bool v6 = v.find(':') != std::string_view::npos;
                auto joins = [&](unsigned char c) { return v6 && (hexByte(c) || c == ':'); };
                auto joinsNumber = [&](unsigned char c) { return v6 ? hexByte(c) : digit(c); };
                const unsigned char sep = v6 ? ':' : '.';
                if (i > lineStart && (wordBefore(text, i, lineStart) || joins(at(i - 1)) ||
                                      (at(i - 1) == sep && i - 1 > lineStart && joinsNumber(at(i - 2)))))
                    whole = false;
                if (after < lineEnd &&
                    ((wordAt(text, after) && !(v6 && at(after) == ':')) || (v6 && hexByte(at(after))) ||
                     (at(after) == sep && after + 1 < lineEnd && joinsNumber(at(after + 1)))))
                    whole = false;
            } else {
                if (wordAt(text, i) && wordBefore(text, i, lineStart)) whole = false;
                if (wordBefore(text, after, i) && wordAt(text, after) && after < lineEnd) whole = false;
            }
            if (whole) return Match{i, v.size(), hit->second};
        }
        return std::nullopt;
    };

    forEachValueSpan(
        text, own_.product, [&](size_t lineStart, size_t from, size_t to, std::string_view label) {
            own.clear();
            places.clear();
            ownWordsIn(text, lower, from, to, label, phrases, productFolded, own);
            placesIn(text, lower, from, to, places);
            std::sort(own.begin(), own.end());
            auto isOwn = [&](size_t a, size_t b) {
                for (const auto& [x, y] : own)
                    if (x < b && a < y) return true;
                return false;
            };
            auto place = places.begin();
            for (size_t i = from; i < to; ++i) {
                while (place != places.end() && place->to <= i) ++place;
                const bool atPlace = place != places.end() && place->from == i;
                std::optional<Match> m = valueAt(i, lineStart, to);
                // A place's name wins over a shorter value inside it and over the report's own words.
                if (atPlace && (!m || m->offset + m->length < place->to)) {
                    const auto hit = byValue_.find(std::string_view(lower).substr(i, place->to - i));
                    if (hit != byValue_.end()) m = Match{i, place->to - i, hit->second};
                } else if (m && isOwn(m->offset, m->offset + m->length)) {
                    m.reset();
                }
                if (!m) continue;
                found.push_back(*m);
                i = m->offset + m->length - 1;
            }
        });
    return found;
}

std::string Redaction::apply(std::string_view text) const {
    const std::vector<Match> found = matches(text);
    if (found.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (const Match& m : found) {
        out.append(text.substr(from, m.offset - from)).append(placeholders_[m.entry]);
        from = m.offset + m.length;
    }
    out.append(text.substr(from));
    return out;
}

SessionLog Redaction::apply(const SessionLog& doc) const {
    const std::vector<Match> found = matches(doc.plainText());
    SessionLog copy;
    copy.setFontName(doc.fontName());
    auto next = found.begin();
    size_t offset = 0;  // of the current run's start in the plain text
    size_t skipTo = 0;  // the end of a replacement that began in an earlier run
    std::string piece;
    for (const TextRun& run : doc.runs()) {
        const size_t end = offset + run.text.size();
        piece.clear();
        size_t from = std::max(offset, skipTo);
        while (next != found.end() && next->offset < end) {
            piece.append(run.text, from - offset, next->offset - from);
            piece.append(placeholders_[next->entry]);
            from = std::min(end, next->offset + next->length);
            skipTo = next->offset + next->length;
            ++next;
        }
        if (from < end) piece.append(run.text, from - offset, end - from);
        copy.setBold(run.format.bold);
        copy.setIndent(run.format.indentTwips);
        copy.setFontSize(run.format.fontHalfPoints / 2);
        copy.setColour(run.format.colour);
        if (!piece.empty()) copy.append(piece);
        offset = end;
    }
    const TextFormat& last = doc.format();
    copy.setBold(last.bold);
    copy.setIndent(last.indentTwips);
    copy.setFontSize(last.fontHalfPoints / 2);
    copy.setColour(last.colour);
    return copy;
}

std::string Redaction::mapText(std::string_view logName) const {
    std::string out = "What the placeholders of ";
    out.append(logName).append(
        " stand for. This file stays on this computer: it is never attached to an e-mail or sent.\r\n");
    auto line = [&](const Entry& e) {
        out.append(e.placeholder()).append("\t").append(e.value).append("\r\n");
    };
    // Every value of this run, so every placeholder of its copies is given back; then what earlier runs
    // carried, as far as the cap allows, so an older value still keeps its placeholder for a while.
    size_t lines = 0;
    for (const Entry& e : entries_)
        if (e.met) line(e), ++lines;
    for (const Entry& e : entries_)
        if (!e.met && lines < kMaxEntries) line(e), ++lines;
    return out;
}

RedactedCopies Redact(const SessionLog& doc, const Redaction& redaction) {
    RedactedCopies copies;
    copies.document = redaction.apply(doc);
    copies.log = copies.document.plainText();
    copies.rtf = copies.document.rtf();
    return copies;
}

}  // namespace nimbrel
