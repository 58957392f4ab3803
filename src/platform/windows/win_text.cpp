#include "platform/windows/win_text.h"

#include "platform/failure.h"

namespace platform::win {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        // Not UTF-8: take the bytes as the system's code page rather than lose them.
        const int m = MultiByteToWideChar(CP_ACP, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring out(static_cast<size_t>(m), L'\0');
        MultiByteToWideChar(CP_ACP, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), m);
        return out;
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::string narrow(const wchar_t* utf16) { return utf16 ? narrow(std::wstring_view(utf16)) : std::string(); }

std::string errorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n && buffer) text = narrow(std::wstring_view(buffer, n));
    if (buffer) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) {
        char hex[16];
        wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(code));
        text = std::string("error ") + hex;
    }
    return text;
}

void raiseWin32(DWORD code, const std::string& what, std::source_location where) {
    std::string text = what;
    if (!text.empty()) text += ": ";
    text += errorText(code);
    throw Failure(static_cast<int32_t>(code), text, static_cast<int32_t>(where.line()));
}

void raiseHresult(HRESULT hr, const std::string& what, std::source_location where) {
    std::string text = what;
    if (!text.empty()) text += ": ";
    text += errorText(static_cast<DWORD>(hr));
    throw Failure(static_cast<int32_t>(hr), text, static_cast<int32_t>(where.line()));
}

std::wstring widePath(std::string_view utf8) {
    std::wstring path = widen(utf8);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    // Drive-absolute paths past MAX_PATH need the \\?\ prefix for the wide functions.
    if (path.size() >= MAX_PATH - 12 && path.size() > 2 && path[1] == L':' && path.rfind(L"\\\\", 0) != 0)
        path = L"\\\\?\\" + path;
    return path;
}

}  // namespace platform::win
