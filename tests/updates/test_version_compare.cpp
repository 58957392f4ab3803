// Release versions compared number by number, text by text where they are not numbers.
#include <gtest/gtest.h>

#include "updates/version_compare.h"

using nimbrel::updates::compareVersions;
using nimbrel::updates::isNewer;

namespace {
struct Case {
    const char* name;
    const char* a;
    const char* b;
    int expected;
};

class CompareVersions : public testing::TestWithParam<Case> {};

TEST_P(CompareVersions, OrdersTheTwoTexts) {
    const Case& c = GetParam();
    EXPECT_EQ(compareVersions(c.a, c.b), c.expected);
    EXPECT_EQ(compareVersions(c.b, c.a), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareVersions,
    testing::Values(Case{"LastPartNewer", "2018.1.0.60", "2018.1.0.52", 1},
                    Case{"MoreDigitsIsNewerNotOlder", "2018.1.0.100", "2018.1.0.52", 1},
                    Case{"Equal", "2018.1.0.52", "2018.1.0.52", 0},
                    Case{"LeadingZerosDoNotCount", "2018.01.0.052", "2018.1.0.52", 0},
                    Case{"MissingPartsAreZero", "2018.1", "2018.1.0.0", 0},
                    Case{"MissingPartLessThanOne", "2018.1", "2018.1.0.1", -1},
                    Case{"MajorWins", "2019.0.0.0", "2018.9.9.999", 1},
                    Case{"HugeNumbersCompareAsNumbers", "99999999999999999999999", "9999999999999999999999",
                         1},
                    Case{"EmptyIsOlderThanAny", "", "2018.1.0.52", -1},
                    Case{"TextFallbackByCharacterCode", "2018.1.0.52b", "2018.1.0.52a", 1},
                    Case{"TextFallbackIsNotNumeric", "2018.1.0.100-rc", "2018.1.0.52", -1},
                    Case{"EmptyPartIsText", "2018..1", "2018.0.1", -1}, Case{"CaseMatters", "a", "B", 1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(IsNewer, AnEmptyLatestVersionIsNeverNewer) {
    EXPECT_FALSE(isNewer("", "2018.1.0.52"));
    EXPECT_FALSE(isNewer("", ""));
    EXPECT_TRUE(isNewer("2018.1.0.100", "2018.1.0.52"));
    EXPECT_FALSE(isNewer("2018.1.0.52", "2018.1.0.52"));
}
}  // namespace

TEST(UpdatesVersionText, IsDecimalNumbersBetweenSingleDots) {
    for (const char* good : {"2018.1.0.60", "7", "2018.01.0.100"})
        EXPECT_TRUE(nimbrel::updates::isVersionText(good)) << good;
    for (const char* bad :
         {"", ".", "2018..1", ".2018", "2018.", "9/../../evil", "1.0-rc", " 1.0", "1,0", "1.0\\x",
          // letters, in any place: a suffix, a prefix, or one that looks like a digit
          "1.0a", "v2", "2018.1.0.6O", "A.1", "2018.1.0.60 "})
        EXPECT_FALSE(nimbrel::updates::isVersionText(bad)) << bad;
    EXPECT_TRUE(nimbrel::updates::isVersionText(std::string(nimbrel::updates::kMaxVersionLength, '1')));
    EXPECT_FALSE(nimbrel::updates::isVersionText(std::string(nimbrel::updates::kMaxVersionLength + 1, '1')));
}
