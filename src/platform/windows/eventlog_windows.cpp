#include <windows.h>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

void WindowsEventLog::writeError(const std::string& source, const std::string& text) {
    HANDLE log = RegisterEventSourceW(nullptr, win::widen(source).c_str());
    if (!log) win::raiseWin32(GetLastError(), "Cannot open the event log for " + source);
    const std::wstring message = win::widen(text);
    const wchar_t* strings[1] = {message.c_str()};
    const BOOL ok = ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
    const DWORD e = GetLastError();
    DeregisterEventSource(log);
    if (!ok) win::raiseWin32(e, "Cannot write to the event log");
}

}  // namespace platform
