#include <gtest/gtest.h>
#include <time.h>

#include "platform/linux/clock_linux.h"

namespace {

TEST(LinuxClock, CounterIsMonotonicNanoseconds) {
    platform::LinuxClock clock;
    EXPECT_EQ(clock.unitsPerMillisecond(), 1'000'000u);
    EXPECT_EQ(clock.counterBits(), 64u);
    const uint64_t a = clock.counter();
    const uint64_t b = clock.counter();
    EXPECT_LE(a, b);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t c = static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
    EXPECT_LE(b, c);
}

TEST(LinuxClock, NowIsTheLocalTime) {
    const time_t before = time(nullptr);
    const platform::LocalTime t = platform::LinuxClock().now();
    const time_t after = time(nullptr);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LE(t.millisecond, 999);
    // The reading lies between two local times taken around it.
    auto same = [&](time_t s) {
        struct tm l;
        localtime_r(&s, &l);
        return l.tm_year + 1900 == t.year && l.tm_mon + 1 == t.month && l.tm_mday == t.day &&
               l.tm_hour == t.hour && l.tm_min == t.minute && l.tm_sec == t.second;
    };
    bool found = false;
    for (time_t s = before; s <= after && !found; ++s) found = same(s);
    EXPECT_TRUE(found);
}

}  // namespace
