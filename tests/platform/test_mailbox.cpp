// "Name <address>" and lists of them, as the mail backends and the hiding of personal details read them.
#include <gtest/gtest.h>

#include "platform/mailbox.h"

namespace {

std::string Shown(const std::vector<platform::Mailbox>& list) {
    std::string out;
    for (const auto& m : list) out += "[" + m.name + "|" + m.address + "]";
    return out;
}

TEST(Mailbox, OneMailboxAndEveryMailboxOfAList) {
    struct Case {
        const char* text;
        const char* mailboxes;
    };
    const Case cases[] = {
        {"jane@acme.example", "[|jane@acme.example]"},
        {"  <jane@acme.example> ", "[|jane@acme.example]"},
        {"Jane Doe <jane@acme.example>", "[Jane Doe|jane@acme.example]"},
        {"Jane Doe <jane@acme.example", "[Jane Doe|]"},  // left open: no address
        {"IT Desk <it@acme.example>, B <b@y.example>", "[IT Desk|it@acme.example][B|b@y.example]"},
        {"\"Doe, Jane\" <j@x.example>; c@z.example,", "[\"Doe, Jane\"|j@x.example][|c@z.example]"},
        {"Odd <a,b@x.example>", "[Odd|a,b@x.example]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(platform::ParseMailboxes(c.text)), c.mailboxes) << c.text;
    EXPECT_EQ(platform::ParseMailbox("A <a@x>, B <b@y>").address, "b@y");  // one mailbox: the last address
}

}  // namespace
