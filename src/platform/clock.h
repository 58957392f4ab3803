#pragma once
// Clocks: the monotonic counter of the stopwatch and the local wall-clock time.
#include <cstdint>

#include "platform/local_time.h"

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // A monotonic counter in the clock's own units that wraps at 2^counterBits().
    virtual uint64_t counter() = 0;
    virtual unsigned counterBits() = 0;
    virtual uint64_t unitsPerMillisecond() = 0;
    // The finest and coarsest timer period in milliseconds, and raising / releasing it.
    virtual uint32_t minimumPeriodMs() = 0;
    virtual uint32_t maximumPeriodMs() = 0;
    virtual void beginPeriod(uint32_t ms) = 0;
    virtual void endPeriod(uint32_t ms) = 0;
    // The current local date and time.
    virtual LocalTime now() = 0;
};

}  // namespace platform
