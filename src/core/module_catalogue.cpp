#include "core/module_catalogue.h"

#include <algorithm>
#include <cstdint>

namespace nimbrel {

std::string ModuleCatalogue::OrderKey(std::string_view key) {
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string k(key);
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

void CatalogueLineSplitter::take(std::string_view piece) {
    if (piece.empty()) return;
    lastCr_ = piece.back() == '\r';
    const size_t room = kMaxCatalogueLineBytes - line_.size();
    if (piece.size() > room) {
        tooLong_ = true;
        piece = piece.substr(0, room);
    }
    line_.append(piece);
}

void CatalogueLineSplitter::feed(std::string_view bytes, const LineFn& line) {
    for (;;) {
        const size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            take(bytes);  // the rest of a line that goes on in the next piece (or never ends)
            return;
        }
        take(bytes.substr(0, lf));
        bytes.remove_prefix(lf + 1);
        if (!lastCr_) {
            take("\n");  // a bare LF is no line end
            continue;
        }
        // The CR is not part of the line; a line cut at the cap may not hold it any more.
        std::string_view text = line_;
        if (!text.empty() && text.back() == '\r' && !tooLong_) text.remove_suffix(1);
        line(++number_, text, tooLong_);
        line_.clear();
        tooLong_ = lastCr_ = false;
    }
}

std::optional<CatalogueRow> SplitCatalogueLine(std::string_view piece) {
    const size_t comma = piece.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const size_t next = piece.find(',', comma + 1);
    return CatalogueRow{
        std::string(piece.substr(0, comma)),
        std::string(piece.substr(
            comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1))};
}

std::vector<CatalogueLine> ParseCatalogue(std::string_view text) {
    std::vector<CatalogueLine> lines;
    CatalogueLineSplitter splitter;
    splitter.feed(text, [&](size_t number, std::string_view piece, bool tooLong) {
        CatalogueLine line;
        line.number = number;
        if (!tooLong) line.row = SplitCatalogueLine(piece);
        if (!line.row) line.text = std::string(piece);
        lines.push_back(std::move(line));
    });
    return lines;
}

void ModuleCatalogue::create() {
    exists_ = true;
    sort();
}

void ModuleCatalogue::clear() {
    rows_.clear();
    order_.clear();
    sorted_ = true;
}

void ModuleCatalogue::add(CatalogueRow row) {
    exists_ = true;
    rows_.push_back(std::move(row));
    sorted_ = false;
}

void ModuleCatalogue::truncate(size_t n) {
    if (n >= rows_.size()) return;
    rows_.resize(n);
    sorted_ = false;
}

void ModuleCatalogue::sort() const {
    if (sorted_) return;
    order_.clear();
    order_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        order_.emplace_back(OrderKey(rows_[i].key), static_cast<uint32_t>(i));
    // Short keys sit inside their strings, so the sort touches nothing but this vector.
    std::sort(order_.begin(), order_.end());
    sorted_ = true;
}

std::optional<std::string> ModuleCatalogue::lookup(std::string_view key) const {
    sort();
    const std::string order = OrderKey(key);
    auto it = std::lower_bound(order_.begin(), order_.end(), order,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    if (it == order_.end() || it->first != order) return std::nullopt;
    return rows_[it->second].desc;
}

}  // namespace nimbrel
