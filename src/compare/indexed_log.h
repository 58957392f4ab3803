#pragma once
// One saved log held for comparing: every row's text once, in one buffer, and a small record per row,
// so a log held costs about its own size (a SavedLog of strings costs several times it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/log_reader.h"

namespace nimbrel {

class IndexedLog : public SavedLogSink {
public:
    struct Row {
        uint64_t at = 0;  // the label, then the value, in text
        uint32_t labelLen = 0, valueLen = 0;
        uint32_t group = 0;  // index in groups (0: none)
        RowKind kind = RowKind::Detail;
    };
    struct Section {
        uint64_t titleAt = 0;
        uint32_t titleLen = 0, nameLen = 0;
        size_t first = 0, count = 0;  // its rows
    };

    bool isLog = false, complete = false;
    std::vector<Row> rows;          // section by section, in the log's order
    std::vector<Section> sections;  // the header's first (when there is one), then the banners'

    RowView view(uint32_t row) const {
        const Row& r = rows[row];
        const auto& g = groups_[r.group];
        return RowView{r.kind, std::string_view(text_).substr(g.first, g.second),
                       std::string_view(text_).substr(r.at, r.labelLen),
                       std::string_view(text_).substr(r.at + r.labelLen, r.valueLen)};
    }
    std::string_view name(size_t section) const {
        const Section& s = sections[section];
        return std::string_view(text_).substr(s.titleAt, s.nameLen);
    }

    // The size of the file about to be read: room is made for it once it shows it is a log, so the
    // buffers do not grow by copies (the text kept is never more than the file).
    void expectBytes(uint64_t bytes) { expected_ = bytes; }
    void opening(std::string_view, std::string_view) override {
        if (expected_ == 0) return;
        text_.reserve(static_cast<size_t>(expected_) + 64);
        // Rows of the program's logs are 30 bytes or more.
        bannerRows_.reserve(static_cast<size_t>(expected_ / 30));
    }
    void section(std::string_view title) override {
        Section s;
        s.titleAt = text_.size();
        s.titleLen = static_cast<uint32_t>(title.size());
        s.nameLen = static_cast<uint32_t>(SectionNameOf(title).size());
        text_.append(title);
        s.first = bannerRows_.size();
        banners_.push_back(s);
    }
    void row(bool header, const RowView& r) override {
        Row row;
        if (r.group.empty()) {
            row.group = 0;
        } else {
            const auto& last = groups_.back();
            if (groups_.size() == 1 || std::string_view(text_).substr(last.first, last.second) != r.group) {
                groups_.emplace_back(text_.size(), static_cast<uint32_t>(r.group.size()));
                text_.append(r.group);
            }
            row.group = static_cast<uint32_t>(groups_.size() - 1);
        }
        row.at = text_.size();
        row.labelLen = static_cast<uint32_t>(r.label.size());
        row.valueLen = static_cast<uint32_t>(r.value.size());
        row.kind = r.kind;
        text_.append(r.label);
        text_.append(r.value);
        if (header) {
            headerMade_ = true;
            headerRows_.push_back(row);
        } else {
            bannerRows_.push_back(row);
            ++banners_.back().count;
        }
    }
    // After the last row: the rows and sections in their order.
    void finish(bool log, bool whole) {
        isLog = log;
        complete = whole;
        // The header's few rows go in front, in the room the banners' rows left.
        const size_t headerCount = headerRows_.size();
        bannerRows_.insert(bannerRows_.begin(), headerRows_.begin(), headerRows_.end());
        rows = std::move(bannerRows_);
        headerRows_ = {};
        sections.clear();
        if (headerMade_) {
            Section h;
            h.titleAt = text_.size();
            h.titleLen = h.nameLen = static_cast<uint32_t>(std::string_view(SavedLog::kHeaderSection).size());
            text_.append(SavedLog::kHeaderSection);
            h.count = headerCount;
            sections.push_back(h);
        }
        for (auto s : banners_) {
            s.first += headerCount;
            sections.push_back(s);
        }
        banners_ = {};
    }

private:
    std::string text_;
    std::vector<std::pair<uint64_t, uint32_t>> groups_{{0, 0}};
    std::vector<Row> headerRows_, bannerRows_;
    std::vector<Section> banners_;
    bool headerMade_ = false;
    uint64_t expected_ = 0;
};

}  // namespace nimbrel
