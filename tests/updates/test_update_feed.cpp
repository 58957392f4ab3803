// The one rule both feed readers follow: which element names the release, and how its text is trimmed.
#include <gtest/gtest.h>

#include "updates/update_feed.h"

using nimbrel::updates::feedVersionText;
using nimbrel::updates::isFeedVersionElement;

TEST(FeedVersionElement, OnlyVersionInsideUpdateInsideUpdates) {
    using Open = std::vector<std::string>;
    EXPECT_TRUE(isFeedVersionElement(Open{"updates", "update"}, "version"));
    EXPECT_TRUE(isFeedVersionElement(Open{"feed", "updates", "update"}, "version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"updates", "update"}, "Version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"updates"}, "version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"update"}, "version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"update", "updates"}, "version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"updates", "update", "x"}, "version"));
    EXPECT_FALSE(isFeedVersionElement(Open{"updates", ""}, "version"));  // update in a namespace
    EXPECT_FALSE(isFeedVersionElement(Open{}, "version"));
}

TEST(FeedVersionText, TrimsXmlWhiteSpaceAndNothingElse) {
    EXPECT_EQ(feedVersionText("2018.1.0.60"), "2018.1.0.60");
    EXPECT_EQ(feedVersionText(" \t\r\n2018.1.0.60\n\r\t "), "2018.1.0.60");
    EXPECT_EQ(feedVersionText("2018 1"), "2018 1");
    EXPECT_EQ(feedVersionText(" \n "), "");
    EXPECT_EQ(feedVersionText(""), "");
    // A no-break space or a vertical tab is no XML white space: it stays, and the version is refused later.
    const std::string noBreakSpace = "\xC2\xA0";
    EXPECT_EQ(feedVersionText(noBreakSpace + "2018.1"), noBreakSpace + "2018.1");
    EXPECT_EQ(feedVersionText("\v2018.1"), "\v2018.1");
}
