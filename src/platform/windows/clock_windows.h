#pragma once
#include "platform/clock.h"

namespace platform {

// The multimedia timer: a millisecond counter that wraps at 2^32.
class WindowsClock : public Clock {
public:
    uint64_t counter() override;
    unsigned counterBits() override { return 32; }
    uint64_t unitsPerMillisecond() override { return 1; }
    uint32_t minimumPeriodMs() override;
    uint32_t maximumPeriodMs() override;
    void beginPeriod(uint32_t ms) override;
    void endPeriod(uint32_t ms) override;
    LocalTime now() override;
};

}  // namespace platform
