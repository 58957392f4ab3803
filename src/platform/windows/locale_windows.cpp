#include <windows.h>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

std::string localeInfo(LCTYPE what, const char* fallback) {
    wchar_t buffer[16] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, what, buffer, 16)) return fallback;
    return win::narrow(buffer);
}

SYSTEMTIME systemTime(const LocalTime& t) {
    SYSTEMTIME s{};
    s.wYear = static_cast<WORD>(t.year);
    s.wMonth = static_cast<WORD>(t.month);
    s.wDay = static_cast<WORD>(t.day);
    s.wHour = static_cast<WORD>(t.hour);
    s.wMinute = static_cast<WORD>(t.minute);
    s.wSecond = static_cast<WORD>(t.second);
    s.wMilliseconds = static_cast<WORD>(t.millisecond);
    return s;
}

std::string shortDate(const SYSTEMTIME& s) {
    wchar_t buffer[80] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &s, nullptr, buffer, 80)) return {};
    return win::narrow(buffer);
}

}  // namespace

std::string WindowsLocale::decimalSeparator() { return localeInfo(LOCALE_SDECIMAL, "."); }

std::string WindowsLocale::thousandsSeparator() { return localeInfo(LOCALE_STHOUSAND, ","); }

std::string WindowsLocale::formatDateTime(const LocalTime& t) {
    const SYSTEMTIME s = systemTime(t);
    wchar_t time[80] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &s, nullptr, time, 80);
    return shortDate(s) + " " + win::narrow(time);
}

std::string WindowsLocale::formatDate(const LocalTime& t) { return shortDate(systemTime(t)); }

}  // namespace platform
