#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "platform/windows/clock_windows.h"

namespace platform {

uint64_t WindowsClock::counter() { return timeGetTime(); }

uint32_t WindowsClock::minimumPeriodMs() {
    TIMECAPS caps{};
    return timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR ? caps.wPeriodMin : 1;
}

uint32_t WindowsClock::maximumPeriodMs() {
    TIMECAPS caps{};
    return timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR ? caps.wPeriodMax : 1;
}

void WindowsClock::beginPeriod(uint32_t ms) { timeBeginPeriod(ms); }

void WindowsClock::endPeriod(uint32_t ms) { timeEndPeriod(ms); }

LocalTime WindowsClock::now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform
