#include "core/module_catalogue.h"

#include <algorithm>
#include <cstdint>

namespace nimbrel {

namespace {

std::string orderKey(std::string_view key) {
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string k(key);
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

}  // namespace

std::vector<CatalogueLine> ParseCatalogue(std::string_view text) {
    std::vector<CatalogueLine> lines;
    size_t number = 0;
    for (size_t pos = 0;;) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) break;  // the text after the last CR LF is not read
        const std::string_view piece = text.substr(pos, end - pos);
        pos = end + 2;
        CatalogueLine line;
        line.number = ++number;
        const size_t comma = piece.find(',');
        if (comma == std::string_view::npos) {
            line.text = std::string(piece);
        } else {
            const size_t next = piece.find(',', comma + 1);
            line.row = CatalogueRow{
                std::string(piece.substr(0, comma)),
                std::string(piece.substr(
                    comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1))};
        }
        lines.push_back(std::move(line));
    }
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

void ModuleCatalogue::sort() const {
    if (sorted_) return;
    order_.clear();
    order_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        order_.emplace_back(orderKey(rows_[i].key), static_cast<uint32_t>(i));
    // Short keys sit inside their strings, so the sort touches nothing but this vector.
    std::sort(order_.begin(), order_.end());
    sorted_ = true;
}

std::optional<std::string> ModuleCatalogue::lookup(std::string_view key) const {
    sort();
    const std::string order = orderKey(key);
    auto it = std::lower_bound(order_.begin(), order_.end(), order,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    if (it == order_.end() || it->first != order) return std::nullopt;
    return rows_[it->second].desc;
}

}  // namespace nimbrel
