#pragma once
// The millisecond stopwatch of the whole program, on the platform's monotonic clock.
#include <cstdint>
#include <string>

namespace platform {
class Clock;
}

namespace nimbrel {

class CStopWatch {
public:
    // Raises the timer resolution to the finest period for as long as the stopwatch exists, waits
    // (a bounded few ticks) until it is in effect, and resets.
    explicit CStopWatch(platform::Clock& clock);
    ~CStopWatch();
    CStopWatch(const CStopWatch&) = delete;
    CStopWatch& operator=(const CStopWatch&) = delete;

    // Restarts the measurement at the next clock tick.
    void Reset();
    // Milliseconds since the last reset; true also across a wrap of the platform's counter.
    int64_t Elapsed() const;
    // "HH:MM:SS", hours wrapping at 24, with "." and three digits of milliseconds when showDecimal.
    std::string FormatHMS(bool showDecimal = false) const;
    // The reading as the callers take it: with milliseconds whenever the elapsed time is not zero.
    std::string Reading() const;
    uint32_t MinimumResolution() const { return min_; }

    static std::string FormatHMS(int64_t elapsedMs, bool showDecimal);

private:
    platform::Clock& clock_;
    uint32_t min_ = 1;
    uint64_t start_ = 0;
    uint64_t mask_ = ~uint64_t{0};
};

}  // namespace nimbrel
