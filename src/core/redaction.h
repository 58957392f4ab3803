#pragma once
// A copy of the Session Log with the personal values replaced by placeholders: the same value is the
// same placeholder ("computer-1", "user-1", "ip-2") wherever it stands, in the .log, the .rtf and the
// JSON alike, and from run to run when the earlier map is given. Labels, banners, rules, TABs and line
// ends stay where they were, so the copy still reads and compares as a Session Log.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/personal_details.h"
#include "core/session_log.h"

namespace nimbrel {

class Redaction {
public:
    struct Entry {
        PersonalKind kind;
        int number;         // 1 for the first value of its kind
        std::string value;  // as the document shows it
        std::string placeholder() const;
    };

    // "computer", "user", "ip"... : the placeholder's word of a kind.
    static const char* KindWord(PersonalKind kind);
    static std::string Placeholder(PersonalKind kind, int number);

    // The assignments of an earlier map (MapText's form), so a value keeps its placeholder; lines that
    // are not "placeholder TAB value" are passed over.
    void seed(std::string_view mapText);
    // A value to hide. Blanks around it are not part of it; values of fewer than two characters, with a
    // TAB, shaped like a placeholder ("user-3"), and loopback addresses are left alone. A value already
    // known (letters compared without case) keeps its placeholder.
    void add(PersonalKind kind, std::string_view value);
    void add(const PersonalDetails& details);

    // The text with every known value replaced where it stands as a whole word (not inside a longer
    // name or number), outside the labels of rows, banners and rules.
    std::string apply(std::string_view text) const;
    // The document with the same replacements: its plain text is apply(doc.plainText()), each run keeps
    // its format. The copy has no observer.
    SessionLog apply(const SessionLog& doc) const;

    // The map file: a heading line, then "placeholder TAB value" a line each, CR LF line ends.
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
    void index() const;
    std::vector<Entry> entries_;
    std::vector<std::string> placeholders_;  // of each entry
    // Each value folded to lower case (ASCII letters), to its entry.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> byValue_;
    std::unordered_set<uint64_t> numbers_;  // kind and number of every entry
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

// The redacted copies of a document, all three from the same replacements.
struct RedactedCopies {
    SessionLog document;
    std::string log;  // the .log's bytes
    std::string rtf;  // the .rtf's bytes
};
RedactedCopies Redact(const SessionLog& doc, const Redaction& redaction);

}  // namespace nimbrel
