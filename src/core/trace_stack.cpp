#include "core/trace_stack.h"

#include <cstdio>

namespace nimbrel::modStack {

void TraceStack::PushStack(std::string_view name) {
    if (TraceFrozen) return;
    entries_.emplace_back(name);
}

void TraceStack::PopStack() {
    if (TraceFrozen || entries_.empty()) return;
    entries_.pop_back();
}

namespace {
// At least five digits, zero-padded; larger numbers in full.
std::string fiveDigits(size_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05zu", n);
    return buf;
}
}  // namespace

std::string TraceStack::StackTrace() const {
    if (entries_.empty()) return {};
    const size_t high = entries_.size() - 1;
    const std::string highText = fiveDigits(high);
    std::string out;
    for (size_t i = 0; i <= high; ++i) {
        if (i > 0) out += "\r\n" + std::string(19, ' ');
        out += "[Stack " + fiveDigits(high - i) + " of " + highText + "] " + entries_[i];
        if (i > 0) out += " was called by " + entries_[i - 1];
    }
    return out;
}

}  // namespace nimbrel::modStack
