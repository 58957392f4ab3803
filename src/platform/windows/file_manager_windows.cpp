// Showing a file in Explorer with the file selected ("/select,"), or a folder opened.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

bool WindowsFileSystem::showInFileManager(const std::string& path) {
    // Explorer from the Windows folder by its full path, never one found beside the program.
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
    std::wstring target = win::widen(path);
    for (auto& c : target)
        if (c == L'/') c = L'\\';
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::wstring arguments = (folder ? L"\"" : L"/select,\"") + target + L"\"";
    const auto rc = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", explorer.c_str(), arguments.c_str(), nullptr, SW_SHOWNORMAL));
    return rc > 32;  // the shell's way of saying success
}

}  // namespace platform
