#pragma once
// The module catalogue: module keys and licence codes turned into descriptions. It is loaded from
// "modules.dat" beside the program and lives for the life of the program.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

struct CatalogueRow {
    std::string key;   // first field
    std::string desc;  // second field
};

// One line of a catalogue text that is read: a row, or (a line without a comma) nothing.
struct CatalogueLine {
    size_t number = 0;  // from 1
    std::optional<CatalogueRow> row;
    std::string text;  // the line as it stands, for the message about a line without a comma
};

// The longest line of a catalogue that is read: a key of 8 and a description of 60 fit many times over,
// and a file that is not a catalogue at all (one huge line) costs no more than this. A longer line is a
// bad line, as one without a comma is; only its first kMaxCatalogueLineBytes bytes are ever held.
inline constexpr size_t kMaxCatalogueLineBytes = 1024;

// Splits a catalogue fed piece by piece into its lines at CR LF (a bare LF is part of a line); the
// text after the last CR LF is never given. What it holds is one line of at most the cap.
class CatalogueLineSplitter {
public:
    // number from 1; text without its CR LF, cut at the cap; tooLong when the line was longer.
    using LineFn = std::function<void(size_t number, std::string_view text, bool tooLong)>;
    void feed(std::string_view bytes, const LineFn& line);

private:
    void take(std::string_view piece);
    std::string line_;
    bool tooLong_ = false;
    bool lastCr_ = false;  // the line so far ends in CR (also when the cap cut it off before)
    size_t number_ = 0;
};

// A line split at "," into key, description and ignored further fields; nothing without a comma.
std::optional<CatalogueRow> SplitCatalogueLine(std::string_view line);

// The lines of a catalogue text: the pieces before its last CR LF (the text after it is never read),
// each split at "," into key, description and ignored further fields. No quoting, no escaping. A line
// longer than kMaxCatalogueLineBytes has no row.
std::vector<CatalogueLine> ParseCatalogue(std::string_view text);

// A table of (Key, Desc, Version) rows in ascending Key order. Lookups ignore letter case and the
// key's trailing spaces; the key is compared as it is, so an apostrophe is just a character. Among rows
// of one key the first loaded wins. Keys and descriptions longer than the columns' widths (8 and 60)
// are kept whole: nothing of the file is lost.
class ModuleCatalogue {
public:
    static constexpr size_t kKeyWidth = 8, kDescWidth = 60, kVersionWidth = 8;

    // Makes the table exist (empty the first time) and sets its order to ascending Key.
    void create();
    bool exists() const { return exists_; }
    // Drops every row: a reload then holds exactly the file's rows, however often it is loaded.
    void clear();
    void add(CatalogueRow row);
    // Keeps the first n rows in load order, dropping those loaded after them.
    void truncate(size_t n);
    size_t size() const { return rows_.size(); }
    // The form of a key that lookups compare: without trailing spaces, a-z as A-Z.
    static std::string OrderKey(std::string_view key);
    // The description of the first row whose Key equals key; nothing when none does.
    std::optional<std::string> lookup(std::string_view key) const;

private:
    void sort() const;
    bool exists_ = false;
    std::vector<CatalogueRow> rows_;  // in load order
    // (key without trailing spaces in upper case, position in rows_), in ascending order: rows of one key
    // keep their load order. Made when first needed after a change.
    mutable bool sorted_ = true;
    mutable std::vector<std::pair<std::string, uint32_t>> order_;
};

}  // namespace nimbrel
