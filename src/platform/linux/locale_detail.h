#pragma once
// Regional formats of a named locale ("" for the user's own, from the environment). Loading a locale
// costs time, so LinuxLocale does it only when a format is first asked for.
#include <locale.h>

#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace platform::lx {

// The locale name the C library would pick for a category ("LC_NUMERIC", "LC_TIME") from the
// environment when name is "", else name itself.
std::string effectiveLocaleName(const char* category, const char* name);
// "C", "POSIX" and the C.UTF-8 family: the program's English defaults apply.
bool isCLocale(std::string_view name);

struct Separators {
    std::string decimal = ".";
    std::string thousands = ",";
};
Separators numericSeparators(const char* name);

class DateFormatter {
public:
    explicit DateFormatter(const char* name);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    std::string date(const LocalTime& t) const;      // the short date
    std::string dateTime(const LocalTime& t) const;  // the short date, a space, the long time

private:
    locale_t locale_ = static_cast<locale_t>(0);  // none: ISO forms
};

}  // namespace platform::lx
