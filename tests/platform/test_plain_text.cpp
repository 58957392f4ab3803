// The text rules the logic and the backends share.
#include <gtest/gtest.h>

#include <string>

#include "platform/plain_text.h"

TEST(AppendUtf8, EveryLengthOfTheForm) {
    struct Case {
        uint32_t cp;
        const char* utf8;
    };
    for (const Case c : {Case{0x41, "A"}, Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"}, Case{0xE9, "\xC3\xA9"},
                         Case{0x7FF, "\xDF\xBF"}, Case{0x800, "\xE0\xA0\x80"}, Case{0x20AC, "\xE2\x82\xAC"},
                         Case{0xFFFD, "\xEF\xBF\xBD"}, Case{0x10000, "\xF0\x90\x80\x80"},
                         Case{0x1F600, "\xF0\x9F\x98\x80"}, Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
        std::string out = "x";
        platform::appendUtf8(out, c.cp);
        EXPECT_EQ(out, std::string("x") + c.utf8) << std::hex << c.cp;
    }
}

TEST(HasLineBreak, EitherLineEnd) {
    EXPECT_FALSE(platform::hasLineBreak(""));
    EXPECT_FALSE(platform::hasLineBreak("a b\tc"));
    EXPECT_TRUE(platform::hasLineBreak("a\nb"));
    EXPECT_TRUE(platform::hasLineBreak("a\r"));
}
