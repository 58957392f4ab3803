#include "core/redaction.h"

#include <algorithm>
#include <charconv>

#include "core/text.h"

namespace nimbrel {

namespace {

constexpr PersonalKind kKinds[] = {
    PersonalKind::Computer, PersonalKind::User,      PersonalKind::Domain,      PersonalKind::Address,
    PersonalKind::Email,    PersonalKind::CompanyId, PersonalKind::CompanyName, PersonalKind::AccpacUser,
    PersonalKind::Server,   PersonalKind::Owner,     PersonalKind::Organisation};

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

std::string folded(std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    return out;
}

uint64_t numberKey(PersonalKind kind, int number) {
    return uint64_t{static_cast<uint32_t>(kind)} << 32 | static_cast<uint32_t>(number);
}

// The folded first two bytes at i, as one number.
unsigned pairOf(std::string_view text, size_t i) {
    return unsigned{fold(static_cast<unsigned char>(text[i]))} << 8 |
           fold(static_cast<unsigned char>(text[i + 1]));
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Letters, digits and every byte of a non-ASCII letter: a value found next to one of them is part of a
// longer word ("Jane" in "Janet", "ORION" in "ORION-PC2").
bool wordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c >= 0x80;
}

bool hexByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

// Where a line's values start: after the ": " of a row's label, nowhere in a banner or a rule, else
// at the line's start.
size_t valuesStart(std::string_view line) {
    if (line.size() >= 6 && line.starts_with("== ") && line.ends_with(" ==")) return line.size();
    if (!line.empty() && line.find_first_not_of(line.front() == '=' ? '=' : '-') == std::string_view::npos &&
        (line.front() == '=' || line.front() == '-'))
        return line.size();
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) return 0;
    size_t i = line.find_first_not_of('\t', tab);
    if (i != std::string_view::npos && line.substr(i).starts_with(": ")) return i + 2;
    return 0;
}

}  // namespace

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
    }
    return "value";
}

std::string Redaction::Placeholder(PersonalKind kind, int number) {
    return std::string(KindWord(kind)) + "-" + std::to_string(number);
}

std::string Redaction::Entry::placeholder() const { return Placeholder(kind, number); }

void Redaction::seed(std::string_view mapText) {
    while (!mapText.empty()) {
        const size_t end = mapText.find('\n');
        std::string_view line = mapText.substr(0, end);
        mapText = end == std::string_view::npos ? std::string_view{} : mapText.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view placeholder = line.substr(0, tab);
        const std::string_view value = line.substr(tab + 1);
        const size_t dash = placeholder.rfind('-');
        if (dash == std::string_view::npos || value.size() < 2 || value.find('\t') != std::string_view::npos)
            continue;
        int number = 0;
        const std::string_view digits = placeholder.substr(dash + 1);
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc{} || ptr != digits.data() + digits.size() || number < 1 || digits.front() == '0')
            continue;
        const std::string_view word = placeholder.substr(0, dash);
        const PersonalKind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                                [&](PersonalKind k) { return word == KindWord(k); });
        if (kind == std::end(kKinds)) continue;
        if (byValue_.count(folded(value))) continue;
        if (numbers_.count(numberKey(*kind, number))) continue;
        remember(Entry{*kind, number, std::string(value)});
    }
}

void Redaction::add(PersonalKind kind, std::string_view raw) {
    const std::string value = VisibleControls(trimBlanks(raw));
    // Too short to find without hiding unrelated text, or spread over more than one cell of a row.
    if (value.size() < 2 || value.find('\t') != std::string::npos) return;
    for (const PersonalKind k : kKinds) {
        const std::string_view word = KindWord(k);
        // A placeholder of an earlier copy ("user-1") is no one's name.
        if (value.size() > word.size() + 1 &&
            equalFolded(std::string_view(value).substr(0, word.size()), word) && value[word.size()] == '-' &&
            std::all_of(value.begin() + static_cast<long>(word.size()) + 1, value.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return;
    }
    if (kind == PersonalKind::Address && (value.starts_with("127.") || value == "::1" || value == "0.0.0.0"))
        return;
    if (byValue_.count(folded(value))) return;
    remember(Entry{kind, highest_[static_cast<size_t>(kind)] + 1, value});
}

void Redaction::remember(Entry entry) {
    int& highest = highest_[static_cast<size_t>(entry.kind)];
    highest = std::max(highest, entry.number);
    byValue_.emplace(folded(entry.value), entries_.size());
    numbers_.insert(numberKey(entry.kind, entry.number));
    placeholders_.push_back(entry.placeholder());
    entries_.push_back(std::move(entry));
    indexed_ = false;
}

void Redaction::add(const PersonalDetails& details) {
    for (const PersonalValue& v : details) add(v.kind, v.value);
}

void Redaction::index() const {
    pairs_.assign(65536 / 64, 0);
    lengths_.clear();
    for (const Entry& e : entries_) {
        const unsigned pair = pairOf(e.value, 0);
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
    // The text with its letters folded, once: a place is then looked up without copying it.
    const std::string lower = folded(text);
    auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        for (size_t i = lineStart + valuesStart(line); i + 1 < lineEnd; ++i) {
            const unsigned pair = unsigned{static_cast<unsigned char>(lower[i])} << 8 |
                                  static_cast<unsigned char>(lower[i + 1]);
            if (!(pairs_[pair >> 6] >> (pair & 63) & 1)) continue;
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
                    auto joins = [&](unsigned char c) { return v6 ? (hexByte(c) || c == ':') : wordByte(c); };
                    auto joinsNumber = [&](unsigned char c) {
                        return v6 ? hexByte(c) : (c >= '0' && c <= '9');
                    };
                    const unsigned char sep = v6 ? ':' : '.';
                    if (i > lineStart && (wordByte(at(i - 1)) || joins(at(i - 1)) ||
                                          (at(i - 1) == sep && i - 1 > lineStart && joinsNumber(at(i - 2)))))
                        whole = false;
                    if (after < lineEnd &&
                        ((wordByte(at(after)) && !(v6 && at(after) == ':')) || (v6 && hexByte(at(after))) ||
                         (at(after) == sep && after + 1 < lineEnd && joinsNumber(at(after + 1)))))
                        whole = false;
                } else {
                    if (wordByte(static_cast<unsigned char>(v.front())) && i > lineStart &&
                        wordByte(at(i - 1)))
                        whole = false;
                    if (wordByte(static_cast<unsigned char>(v.back())) && after < lineEnd &&
                        wordByte(at(after)))
                        whole = false;
                }
                if (!whole) continue;
                found.push_back(Match{i, v.size(), hit->second});
                i = after - 1;
                break;
            }
        }
        lineStart = lineEnd;
        while (lineStart < text.size() && (text[lineStart] == '\r' || text[lineStart] == '\n')) ++lineStart;
    }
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
    for (const Entry& e : entries_) out.append(e.placeholder()).append("\t").append(e.value).append("\r\n");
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
