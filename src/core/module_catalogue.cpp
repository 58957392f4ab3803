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

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // cut short
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 0x80..0x9F; the five unassigned bytes become the replacement character.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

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

std::string CatalogueTextToUtf8(std::string_view bytes) {
    if (validUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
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
