#include "core/stopwatch.h"

#include <cstdio>

#include "platform/clock.h"

namespace nimbrel {

namespace {
// Busy waits here are bounded: a clock that never advances, or never in steps of the minimum period,
// must not hold the program.
constexpr int kMaxSpins = 1'000'000;
}  // namespace

CStopWatch::CStopWatch(platform::Clock& clock) : clock_(clock) {
    min_ = clock_.minimumPeriodMs();
    const unsigned bits = clock_.counterBits();
    mask_ = bits >= 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1);
    clock_.beginPeriod(min_);
    // Wait until the new period shows in successive readings, but only for a clock that counts in whole
    // periods: a finer clock has the resolution in effect already.
    const uint64_t period = uint64_t{min_} * clock_.unitsPerMillisecond();
    if (clock_.unitsPerMillisecond() == 1 && period > 0) {
        uint64_t previous = 0;
        uint64_t first = clock_.counter();
        for (int i = 0; i < kMaxSpins; ++i) {
            uint64_t now = clock_.counter();
            if (((now - previous) & mask_) == period) break;
            previous = now;
            // Three periods without an exact step: the clock does not step that way; go on.
            if (((now - first) & mask_) > 3 * period) break;
        }
    }
    Reset();
}

CStopWatch::~CStopWatch() { clock_.endPeriod(min_); }

void CStopWatch::Reset() {
    const uint64_t r = clock_.counter();
    for (int i = 0; i < kMaxSpins; ++i)
        if (clock_.counter() != r) break;
    start_ = clock_.counter();
}

int64_t CStopWatch::Elapsed() const {
    const uint64_t ticks = (clock_.counter() - start_) & mask_;
    return static_cast<int64_t>(ticks / clock_.unitsPerMillisecond());
}

std::string CStopWatch::FormatHMS(int64_t e, bool showDecimal) {
    if (e < 0) e = 0;
    const int64_t s = e / 1000;
    const int64_t secondsOfDay = s % 86400;
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(secondsOfDay / 3600),
                          static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60));
    if (showDecimal) std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(e % 1000));
    return buf;
}

std::string CStopWatch::FormatHMS(bool showDecimal) const { return FormatHMS(Elapsed(), showDecimal); }

std::string CStopWatch::Reading() const {
    const int64_t e = Elapsed();
    return FormatHMS(e, e != 0);
}

}  // namespace nimbrel
