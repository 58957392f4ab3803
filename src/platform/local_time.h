#pragma once
// A local date and time as the system's clock and calendar give it.

namespace platform {

struct LocalTime {
    int year = 1899, month = 12, day = 30;  // month 1..12
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
};

}  // namespace platform
