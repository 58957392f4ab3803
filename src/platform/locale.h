#pragma once
// The user's regional formats.
#include <string>

#include "platform/local_time.h"

namespace platform {

class Locale {
public:
    virtual ~Locale() = default;
    virtual std::string decimalSeparator() = 0;
    virtual std::string thousandsSeparator() = 0;
    // The general date-and-time format: short date, a space, long time.
    virtual std::string formatDateTime(const LocalTime& t) = 0;
    // The short date alone.
    virtual std::string formatDate(const LocalTime& t) = 0;
};

}  // namespace platform
