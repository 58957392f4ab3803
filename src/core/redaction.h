#pragma once
// A copy of the Session Log with the personal values replaced by placeholders: the same value is the
// same placeholder ("computer-1", "user-1", "ip-2") wherever it stands, in the .log, the .rtf and the
// JSON alike, and from run to run when the earlier map is given. Only text where a value stands is
// looked at (a row's value, a numbered row's value, free text); the report's own words (labels,
// headings, section names, units, flags, fixed phrases, the product's and the vendor's names and the
// support address) stay as they are, whatever values the workstation has, so the copy still reads and
// compares as a Session Log.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/personal_details.h"
#include "core/session_log.h"

namespace nimbrel {

class Redaction {
public:
    struct Entry {
        PersonalKind kind;
        int number;         // 1 for the first value of its kind, at most kMaxNumber
        std::string value;  // as the document shows it
        bool met = true;    // a value of this run, not only carried from an earlier map
        std::string placeholder() const;
    };

    // Bounds of the values and of the map: a map at its cap costs every later run the same, never more.
    static constexpr size_t kMaxValueBytes = 256;
    static constexpr size_t kMaxEntries = 2048;
    static constexpr uint64_t kMapCapBytes = 1 << 20;  // a map of kMaxEntries entries fits
    static constexpr int kMaxNumber = 999999;

    // "computer", "user", "ip"... : the placeholder's word of a kind.
    static const char* KindWord(PersonalKind kind);
    static std::string Placeholder(PersonalKind kind, int number);
    // The value as the document shows it, or empty when it is none to hide: blanks around it are not
    // part of it; values of fewer than two characters or more than kMaxValueBytes, with a TAB, not
    // UTF-8, and loopback addresses are left alone.
    static std::string Acceptable(PersonalKind kind, std::string_view value);

    // The report's own words that no value hides, wherever they stand.
    struct OwnWords {
        std::string product;         // "Nimbrel": in the program's own rows and file names
        std::string vendor;          // "Brindle Works"
        std::string supportAddress;  // the vendor's support address
    };
    explicit Redaction(OwnWords own = {});

    // The assignments of an earlier map (MapText's form), so a value keeps its placeholder. A line is
    // taken only when its placeholder is well formed and its value is Acceptable; a value or a
    // placeholder named twice is taken from neither line. At most kMaxEntries lines are read.
    void seed(std::string_view mapText);
    // A value to hide, when Acceptable. A value already known (compared without case) keeps its
    // placeholder. A value shaped like a placeholder ("user-3") is hidden as any other.
    void add(PersonalKind kind, std::string_view value);
    void add(const PersonalDetails& details);
    // The values that a text shows by their place, whatever their length: the server of a UNC path
    // (\\server\share) anywhere in a path, and the user's own folder (/home/k, C:\Users\k).
    void addByPlace(std::string_view text);

    // The text with every known value replaced where it stands as a whole word (not inside a longer
    // name or number) and where a value stands.
    std::string apply(std::string_view text) const;
    // The document with the same replacements: its plain text is apply(doc.plainText()), each run keeps
    // its format. The copy has no observer.
    SessionLog apply(const SessionLog& doc) const;

    // The map file: a heading line, then "placeholder TAB value" a line each, CR LF line ends; this
    // run's values first, then the carried ones, kMaxEntries lines at most.
    std::string mapText(std::string_view logName) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // Where a replacement goes in a text: [offset, offset + length) becomes entry's placeholder.
    struct Match {
        size_t offset;
        size_t length;
        size_t entry;
    };
    std::vector<Match> matches(std::string_view text) const;

private:
    void remember(Entry entry);
    int nextNumber(PersonalKind kind) const;
    void index() const;
    OwnWords own_;
    std::vector<Entry> entries_;
    std::vector<std::string> placeholders_;  // of each entry
    // Each value folded to lower case, to its entry.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> byValue_;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> byPlaceholder_;
    // The highest number given so far to each kind.
    std::array<int, kPersonalKinds> highest_{};
    // Built when the first text is looked through after a change. pairs_: the first two bytes of every
    // value (folded) as bits, so most places in a text are passed over on one look-up; lengths_: for each
    // such pair, the lengths of the values that start with it, longest first, each then found by one hash
    // look-up however many values there are.
    mutable bool indexed_ = false;
    mutable std::vector<uint64_t> pairs_;
    mutable std::unordered_map<unsigned, std::vector<size_t>> lengths_;
};

// Case folding of UTF-8 text that keeps every byte where it was: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic capitals become small letters; other bytes stay.
std::string FoldCase(std::string_view text);

// The redacted copies of a document, all three from the same replacements.
struct RedactedCopies {
    SessionLog document;
    std::string log;  // the .log's bytes
    std::string rtf;  // the .rtf's bytes
};
RedactedCopies Redact(const SessionLog& doc, const Redaction& redaction);

}  // namespace nimbrel
