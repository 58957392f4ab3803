#include <gtest/gtest.h>

#include "core/stopwatch.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"

using nimbrel::CStopWatch;
using nimbrel::test::FakeClock;

TEST(Stopwatch, FormatHMS) {
    struct Case {
        int64_t ms;
        bool decimal;
        const char* text;
    } cases[] = {
        {3723456, false, "01:02:03"},     {3723456, true, "01:02:03.456"},
        {0, false, "00:00:00"},           {999, true, "00:00:00.999"},
        {2153, true, "00:00:02.153"},     {25 * 3600 * 1000LL, false, "01:00:00"},
        {86399999, true, "23:59:59.999"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStopWatch::FormatHMS(c.ms, c.decimal), c.text) << c.ms;
}

TEST(Stopwatch, ElapsedIsTrueAcrossACounterWrap) {
    FakeClock clock;
    CStopWatch sw(clock);
    clock.step = 0;
    clock.value = 0xFFFFFF00u;  // 256 ms before the 32-bit counter wraps
    sw.Reset();
    clock.value = (clock.value + 5000) & 0xFFFFFFFFu;  // wrapped past 0
    EXPECT_EQ(sw.Elapsed(), 5000);
    EXPECT_EQ(sw.Reading(), "00:00:05.000");
}

TEST(Stopwatch, ReadingHasDecimalsOnlyWhenNotZero) {
    FakeClock clock;
    CStopWatch sw(clock);
    clock.step = 0;
    sw.Reset();  // a clock that stands still: the bounded wait still returns
    EXPECT_EQ(sw.Elapsed(), 0);
    EXPECT_EQ(sw.Reading(), "00:00:00");
    clock.value += 12345;
    EXPECT_EQ(sw.Reading(), "00:00:12.345");
}

TEST(Stopwatch, HoldsTheTimerPeriodForItsLifetime) {
    FakeClock clock;
    {
        CStopWatch sw(clock);
        EXPECT_EQ(clock.begun, 1);
        EXPECT_EQ(sw.MinimumResolution(), 1u);
    }
    EXPECT_EQ(clock.begun, 0);
}
