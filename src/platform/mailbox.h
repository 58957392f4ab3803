#pragma once
// "Display Name <address>" and lists of them, read one way wherever an address is taken apart: by the
// mail backends for the envelope and the headers, and by the logic for what to hide.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Mailbox {
    std::string name;  // the display name as written (quotes kept), blanks around it left out; may be empty
    std::string address;  // between the angle brackets, or the whole text; empty when there is none
};

namespace mailbox_detail {
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace mailbox_detail

// One mailbox: "Name <address>", "<address>" or a bare address. An angle bracket left open gives no
// address.
inline Mailbox ParseMailbox(std::string_view text) {
    using mailbox_detail::trimmed;
    const size_t open = text.rfind('<');
    if (open == std::string_view::npos) return Mailbox{{}, std::string(trimmed(text))};
    const size_t close = text.find('>', open);
    if (close == std::string_view::npos) return Mailbox{std::string(trimmed(text.substr(0, open))), {}};
    return Mailbox{std::string(trimmed(text.substr(0, open))),
                   std::string(trimmed(text.substr(open + 1, close - open - 1)))};
}

// Every mailbox of a list ("A <a@x>, B <b@y>; c@z"): a comma or a semicolon inside quotes or angle
// brackets does not end one. Empty pieces are left out.
inline std::vector<Mailbox> ParseMailboxes(std::string_view list) {
    std::vector<Mailbox> out;
    bool quoted = false, angled = false;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        if (c == '"' && !angled) quoted = !quoted;
        if (c == '<' && !quoted) angled = true;
        if (c == '>' && !quoted) angled = false;
        if ((c == ',' || c == ';') && ((!quoted && !angled) || i == list.size())) {
            const std::string_view piece = mailbox_detail::trimmed(list.substr(start, i - start));
            if (!piece.empty()) out.push_back(ParseMailbox(piece));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace platform
