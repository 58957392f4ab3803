#include <windows.h>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

struct Parsed {
    HKEY root = nullptr;
    std::wstring subkey;
    std::wstring value;
    REGSAM view = 0;
};

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// Keys that describe the machine rather than a product are read in the 64-bit view, so that a 32-bit
// build reports the system as a 64-bit one sees it. The products the report looks for (ACCPAC, Crystal,
// the database clients, their uninstall entries) are 32-bit programs that keep their keys in the 32-bit
// view: both builds read those there, and so give the same answers.
REGSAM viewFor(HKEY root, std::wstring_view subkey) {
    if (root != HKEY_LOCAL_MACHINE) return 0;
    for (std::wstring_view machine :
         {L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"HARDWARE\\", L"SYSTEM\\"})
        if (startsWithNoCase(subkey, machine)) return KEY_WOW64_64KEY;
    return KEY_WOW64_32KEY;
}

bool parse(const std::string& fullPath, Parsed& out) {
    std::wstring path = win::widen(fullPath);
    const size_t first = path.find(L'\\');
    if (first == std::wstring::npos) return false;
    const std::wstring_view rootName(path.data(), first);
    auto is = [&](std::wstring_view a) {
        return rootName.size() == a.size() && startsWithNoCase(rootName, a);
    };
    if (is(L"HKEY_LOCAL_MACHINE") || is(L"HKLM"))
        out.root = HKEY_LOCAL_MACHINE;
    else if (is(L"HKEY_CURRENT_USER") || is(L"HKCU"))
        out.root = HKEY_CURRENT_USER;
    else if (is(L"HKEY_CLASSES_ROOT") || is(L"HKCR"))
        out.root = HKEY_CLASSES_ROOT;
    else if (is(L"HKEY_USERS") || is(L"HKU"))
        out.root = HKEY_USERS;
    else
        return false;
    const size_t last = path.rfind(L'\\');
    out.subkey = last > first ? path.substr(first + 1, last - first - 1) : std::wstring();
    out.value = path.substr(last + 1);  // empty: the key's default value
    out.view = viewFor(out.root, out.subkey);
    return true;
}

}  // namespace

RegistryValue WindowsRegistry::read(const std::string& fullPath) {
    Parsed p;
    if (!parse(fullPath, p)) return std::monostate{};
    HKEY key = nullptr;
    if (RegOpenKeyExW(p.root, p.subkey.c_str(), 0, KEY_READ | p.view, &key) != ERROR_SUCCESS)
        return std::monostate{};
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExW(key, p.value.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may grow between the two calls; ask again with the new size.
    for (int tries = 0; rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA; ++tries) {
        data.assign(size + sizeof(wchar_t) * 2, 0);
        DWORD got = size;
        rc = RegQueryValueExW(key, p.value.c_str(), nullptr, &type, data.data(), &got);
        if (rc == ERROR_SUCCESS) {
            size = got;
            break;
        }
        if (rc != ERROR_MORE_DATA || tries > 3) break;
        size = got;
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::monostate{};
    const auto* text = reinterpret_cast<const wchar_t*>(data.data());
    const size_t chars = size / sizeof(wchar_t);
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring_view v(text, chars);
            v = v.substr(0, v.find(L'\0'));
            return win::narrow(v);
        }
        case REG_MULTI_SZ: {
            std::vector<std::string> list;
            std::wstring_view rest(text, chars);
            while (!rest.empty()) {
                const size_t end = rest.find(L'\0');
                const std::wstring_view item = rest.substr(0, end);
                if (item.empty()) break;
                list.push_back(win::narrow(item));
                if (end == std::wstring_view::npos) break;
                rest.remove_prefix(end + 1);
            }
            return list;
        }
        case REG_DWORD:
            if (size >= 4) return static_cast<int64_t>(*reinterpret_cast<const DWORD*>(data.data()));
            return std::monostate{};
        case REG_QWORD:
            if (size >= 8) return static_cast<int64_t>(*reinterpret_cast<const ULONGLONG*>(data.data()));
            return std::monostate{};
        default:
            return std::monostate{};
    }
}

bool WindowsRegistry::keyExists(RootKey root, const std::string& subkey) {
    const HKEY base = root == RootKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring sub = win::widen(subkey);
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, sub.c_str(), 0, KEY_READ | viewFor(base, sub), &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace platform
