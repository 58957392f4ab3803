#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace nimbrel::test {

// A 32-bit millisecond counter that the test moves; each reading may advance it by `step`.
class FakeClock : public platform::Clock {
public:
    uint64_t value = 1000;
    uint64_t step = 1;
    unsigned bits = 32;
    platform::LocalTime time{2026, 12, 24, 9, 30, 15, 0};
    int begun = 0;

    uint64_t counter() override {
        uint64_t v = value;
        value = (value + step) & ((bits >= 64) ? ~0ull : ((1ull << bits) - 1));
        return v;
    }
    unsigned counterBits() override { return bits; }
    uint64_t unitsPerMillisecond() override { return 1; }
    uint32_t minimumPeriodMs() override { return 1; }
    uint32_t maximumPeriodMs() override { return 1000000; }
    void beginPeriod(uint32_t) override { ++begun; }
    void endPeriod(uint32_t) override { --begun; }
    platform::LocalTime now() override { return time; }
};

}  // namespace nimbrel::test
