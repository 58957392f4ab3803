#pragma once
// The procedure trace stack: which procedures are running, outermost first.
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::modStack {

class TraceStack {
public:
    void PushStack(std::string_view name);
    void PopStack();
    // One line per entry, oldest first, joined by CR LF; empty when there are no entries.
    std::string StackTrace() const;

    // While frozen, pushes and pops change nothing (the error reporter sets it while it works).
    bool TraceFrozen = false;

    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

}  // namespace nimbrel::modStack
