#include <windows.h>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

// The profile functions take a bare file name as one in the Windows folder; the program always means
// a real path, so a name without a folder is taken from the current one.
std::wstring profilePath(const std::string& path) {
    std::wstring w = win::widePath(path);
    if (w.find(L'\\') == std::wstring::npos) w = L".\\" + w;
    return w;
}

}  // namespace

std::string WindowsProfile::read(std::string_view section, std::string_view key, const std::string& path) {
    // 255 characters with the terminator: the profile reader's own limit of 254 visible ones.
    wchar_t buffer[255] = {};
    const std::wstring s = win::widen(section), k = win::widen(key);
    if (s.empty() || k.empty()) return {};  // empty names would list the sections or keys instead
    GetPrivateProfileStringW(s.c_str(), k.c_str(), L"", buffer, 255, profilePath(path).c_str());
    return win::narrow(buffer);
}

bool WindowsProfile::store(std::string_view section, std::string_view key, std::string_view value,
                           const std::string& path) {
    if (WritePrivateProfileStringW(win::widen(section).c_str(), win::widen(key).c_str(),
                                   win::widen(value).c_str(), profilePath(path).c_str()))
        return true;
    setWriteFailure(win::errorText(GetLastError()));
    return false;
}

}  // namespace platform
