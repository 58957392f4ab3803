#include <langinfo.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/backends.h"
#include "platform/linux/locale_detail.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace lx {

namespace {

struct tm toTm(const LocalTime& t) {
    struct tm tm = {};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Weekday and day of the year, for formats that name them.
    struct tm copy = tm;
    if (timegm(&copy) != -1) {
        tm.tm_wday = copy.tm_wday;
        tm.tm_yday = copy.tm_yday;
    }
    tm.tm_isdst = -1;
    return tm;
}

std::string format(locale_t locale, const char* pattern, const LocalTime& t) {
    const struct tm tm = toTm(t);
    char buf[256];
    const size_t n = strftime_l(buf, sizeof buf, pattern, &tm, locale);
    return std::string(buf, n);
}

}  // namespace

std::string effectiveLocaleName(const char* category, const char* name) {
    if (name && *name) return name;
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        std::string v = nonEmptyEnv(var);
        if (!v.empty()) return v;
    }
    return "C";
}

bool isCLocale(std::string_view name) { return name == "C" || name == "POSIX" || name.substr(0, 2) == "C."; }

Separators numericSeparators(const char* name) {
    Separators s;
    if (isCLocale(effectiveLocaleName("LC_NUMERIC", name))) return s;
    const locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (!locale) return s;
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    const char* grouping = nl_langinfo_l(THOUSEP, locale);
    if (radix && *radix) s.decimal = radix;
    s.thousands = grouping ? grouping : "";
    freelocale(locale);
    return s;
}

DateFormatter::DateFormatter(const char* name) {
    // The C locale's %x has a two-digit year; the ISO forms say the same without that loss.
    if (!isCLocale(effectiveLocaleName("LC_TIME", name)))
        locale_ = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
}

DateFormatter::~DateFormatter() {
    if (locale_) freelocale(locale_);
}

std::string DateFormatter::date(const LocalTime& t) const {
    if (locale_) return format(locale_, "%x", t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string DateFormatter::dateTime(const LocalTime& t) const {
    if (locale_) return format(locale_, "%x %X", t);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

}  // namespace lx

namespace {

const lx::Separators& userSeparators() {
    static const lx::Separators separators = lx::numericSeparators("");
    return separators;
}

const lx::DateFormatter& userDates() {
    static const lx::DateFormatter formatter("");
    return formatter;
}

}  // namespace

std::string LinuxLocale::decimalSeparator() { return userSeparators().decimal; }
std::string LinuxLocale::thousandsSeparator() { return userSeparators().thousands; }
std::string LinuxLocale::formatDateTime(const LocalTime& t) { return userDates().dateTime(t); }
std::string LinuxLocale::formatDate(const LocalTime& t) { return userDates().date(t); }

}  // namespace platform
