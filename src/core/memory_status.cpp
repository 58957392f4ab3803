#include "core/memory_status.h"

#include <cmath>
#include <cstdio>

#include "platform/locale.h"

namespace nimbrel {

CMemoryStatus::CMemoryStatus(platform::MemoryStatusSource& source, platform::Locale& locale)
    : source_(source), locale_(locale) {
    Refresh();
}

bool CMemoryStatus::Refresh() {
    auto s = source_.snapshot();
    snap_ = s.value_or(platform::MemorySnapshot{});
    return s.has_value();
}

std::optional<uint64_t> CMemoryStatus::Total(MemoryType kind) const {
    switch (kind) {
        case MemoryType::Physical:
            return snap_.totalPhysical;
        case MemoryType::PageFile:
            return snap_.totalPageFile;
        case MemoryType::Virtual:
            return snap_.totalVirtual;
        default:
            return std::nullopt;
    }
}

std::optional<uint64_t> CMemoryStatus::Available(MemoryType kind) const {
    switch (kind) {
        case MemoryType::Physical:
            return snap_.availablePhysical;
        case MemoryType::PageFile:
            return snap_.availablePageFile;
        case MemoryType::Virtual:
            return snap_.availableVirtual;
        default:
            return std::nullopt;
    }
}

std::string CMemoryStatus::FormatBytes(uint64_t bytes) const {
    return FormatBytes(bytes, locale_.decimalSeparator(), locale_.thousandsSeparator());
}

namespace {
// Replaces the '.' that printf writes by the locale's decimal separator.
std::string withDecimal(std::string text, const std::string& decimal) {
    auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimal);
    return text;
}

std::string grouped(uint64_t n, const std::string& thousands) {
    std::string digits = std::to_string(n);
    std::string out;
    const size_t len = digits.size();
    for (size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += thousands;
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string CMemoryStatus::FormatBytes(uint64_t b, const std::string& decimal, const std::string& thousands) {
    if (b < 1024) return grouped(b, thousands) + " byte" + (b == 1 ? "" : "s");
    double q;
    const char* unit;
    if (b >= (uint64_t{1} << 40)) {
        q = static_cast<double>(b) / static_cast<double>(uint64_t{1} << 40);
        unit = " TB";
    } else if (b >= (uint64_t{1} << 30)) {
        q = static_cast<double>(b) / static_cast<double>(uint64_t{1} << 30);
        unit = " GB";
    } else if (b >= (uint64_t{1} << 20)) {
        q = static_cast<double>(b) / static_cast<double>(uint64_t{1} << 20);
        unit = " MB";
    } else {
        q = static_cast<double>(b) / 1024.0;
        unit = " KB";
    }
    q = std::round(q * 10000.0) / 10000.0;
    char buf[64];
    std::string text;
    if (q < 10) {
        std::snprintf(buf, sizeof buf, "%.2f", q);
        text = std::string(buf).substr(0, 4);  // 9.998 gives 10.00, kept as 10.0
    } else if (q < 100) {
        std::snprintf(buf, sizeof buf, "%.1f", q);
        text = buf;
    } else {
        std::snprintf(buf, sizeof buf, "%.0f", q);
        text = buf;
    }
    return withDecimal(text, decimal) + unit;
}

}  // namespace nimbrel
