#include <windows.h>
// After windows.h, which it needs.
#include <lm.h>

#include "platform/ascii.h"
#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/win_text.h"
#include "platform/windows/wmi.h"

namespace platform {

namespace {

std::wstring modulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string envValue(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring v(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, v.data(), n);
    v.resize(got < n ? got : 0);
    return win::narrow(v);
}

}  // namespace

std::string WindowsSystemInfo::computerName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size)) return {};
    return win::narrow(std::wstring_view(buffer, size));
}

std::string WindowsSystemInfo::domainName() {
    // The system information object's DomainName first, as the report has always shown it.
    {
        win::ComScope com;
        if (auto info = win::createObject(L"{66182EC4-AFD1-11D2-9CB9-0000F87A369E}", CLSCTX_ALL)) {
            try {
                win::Variant v = win::dispGet(info.get(), L"DomainName");
                std::string name = win::variantText(v.v);
                if (!name.empty()) return name;
            } catch (...) {
            }
        }
    }
    // Where that object is missing: the domain or workgroup the machine has joined.
    LPWSTR name = nullptr;
    NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
    std::string out;
    if (NetGetJoinInformation(nullptr, &name, &status) == NERR_Success && name) {
        if (status == NetSetupDomainName || status == NetSetupWorkgroupName) out = win::narrow(name);
    }
    if (name) NetApiBufferFree(name);
    return out;
}

std::optional<std::string> WindowsSystemInfo::env(const std::string& name) {
    const std::wstring w = win::widen(name);
    const DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring v(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(w.c_str(), v.data(), n);
    v.resize(got < n ? got : 0);
    return win::narrow(v);
}

std::string WindowsSystemInfo::loginName() {
    wchar_t buffer[257] = {};
    DWORD size = 257;
    if (GetUserNameW(buffer, &size)) return win::narrow(buffer);
    return envValue(L"USERNAME");
}

namespace {
std::vector<NetworkAdapter> queryIpAdapters() {
    std::vector<NetworkAdapter> out;
    win::wmiQuery(L"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = True",
                  [&](IWbemClassObject& row) {
                      win::Variant addresses, description;
                      if (FAILED(row.Get(L"IPAddress", 0, &addresses.v, nullptr, nullptr))) return;
                      NetworkAdapter adapter;
                      adapter.ipAddresses = win::variantTexts(addresses.v);
                      if (adapter.ipAddresses.empty()) return;  // a null IPAddress: no address to show
                      if (SUCCEEDED(row.Get(L"Description", 0, &description.v, nullptr, nullptr)))
                          adapter.name = win::variantText(description.v);
                      out.push_back(std::move(adapter));
                  });
    return out;
}
}  // namespace

void WindowsSystemInfo::prefetchIpAdapters() { adapters_.start(queryIpAdapters); }

std::vector<NetworkAdapter> WindowsSystemInfo::ipAdapters() {
    if (auto ahead = adapters_.take()) return std::move(*ahead);
    return queryIpAdapters();
}

bool WindowsSystemInfo::is64BitOs() {
#if defined(_WIN64)
    return true;
#else
    // A 32-bit program runs on a 64-bit system under WOW64.
    BOOL wow = FALSE;
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    return fn && fn(GetCurrentProcess(), &wow) && wow;
#endif
}

std::string WindowsSystemInfo::programFolder() {
    const std::wstring path = modulePath();
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    // A root keeps its backslash ("C:\").
    return win::narrow(path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash));
}

std::string WindowsSystemInfo::executableName() {
    std::string name = executableDisplayName();
    if (name.size() > 4 && platform::endsWithIgnoringAsciiCase(name, ".exe")) name.resize(name.size() - 4);
    return name;
}

std::string WindowsSystemInfo::executableDisplayName() {
    const std::wstring path = modulePath();
    return win::narrow(path.substr(path.rfind(L'\\') + 1));
}

std::string WindowsSystemInfo::argumentsOf(std::wstring_view line) {
    size_t i = 0;
    // The program's name: quoted, or up to the first blank.
    if (i < line.size() && line[i] == L'"') {
        const size_t close = line.find(L'"', 1);
        i = close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    return win::narrow(line.substr(i));
}

std::string WindowsSystemInfo::commandLine() { return argumentsOf(GetCommandLineW()); }

std::string WindowsSystemInfo::userStateFolder() {
    std::string base = envValue(L"LOCALAPPDATA");
    if (base.empty()) base = envValue(L"APPDATA");
    if (base.empty()) base = envValue(L"TEMP");
    if (base.empty()) return {};
    if (base.back() == '\\') base.pop_back();
    return base + "\\Nimbrel";
}

}  // namespace platform
