#pragma once
// Text crosses the platform boundary as UTF-8; the Win32 calls take UTF-16. These convert at the call,
// and turn Win32 and COM error codes into platform::Failure.
#include <windows.h>

#include <source_location>
#include <string>
#include <string_view>

namespace platform::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
std::string narrow(const wchar_t* utf16);

// The system's own words for a Win32 error or an HRESULT, without the trailing line end.
std::string errorText(DWORD code);

// Raise a Failure for a Win32 error code (GetLastError), the description naming what was being done.
[[noreturn]] void raiseWin32(DWORD code, const std::string& what,
                             std::source_location where = std::source_location::current());
// Raise a Failure for a failed HRESULT.
[[noreturn]] void raiseHresult(HRESULT hr, const std::string& what,
                               std::source_location where = std::source_location::current());

// A path in the form the wide file functions take: backslashes, and the long-path prefix where the
// path is too long for the classic limit.
std::wstring widePath(std::string_view utf8);

}  // namespace platform::win
