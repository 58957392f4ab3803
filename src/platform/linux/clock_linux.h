#pragma once
// The monotonic clock in nanoseconds and the local time of the C library.
#include "platform/clock.h"

namespace platform {

class LinuxClock : public Clock {
public:
    uint64_t counter() override;
    unsigned counterBits() override { return 64; }
    uint64_t unitsPerMillisecond() override { return 1'000'000; }
    uint32_t minimumPeriodMs() override { return 1; }
    uint32_t maximumPeriodMs() override { return 1; }
    void beginPeriod(uint32_t) override {}
    void endPeriod(uint32_t) override {}
    LocalTime now() override;
};

}  // namespace platform
