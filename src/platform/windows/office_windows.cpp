#include <windows.h>

#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/win_text.h"

namespace platform {

std::optional<std::string> WindowsOffice::applicationVersion(const std::string& progId) {
    win::ComScope com;
    const std::wstring id = win::widen(progId);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(id.c_str(), &clsid))) return std::nullopt;  // not installed
    win::ComPtr<IDispatch> app;
    bool started = false;
    // A running Word answers for itself, and is left running.
    if (CompareStringOrdinal(id.c_str(), -1, L"Word.Application", -1, TRUE) == CSTR_EQUAL) {
        win::ComPtr<IUnknown> running;
        if (SUCCEEDED(GetActiveObject(clsid, nullptr, running.out())))
            running->QueryInterface(IID_IDispatch, app.outVoid());
    }
    if (!app) {
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    app.outVoid())))
            return std::nullopt;
        started = true;
    }
    std::optional<std::string> version;
    try {
        win::Variant v = win::dispGet(app.get(), L"Version");
        version = win::variantText(v.v);
    } catch (...) {
    }
    if (started) {
        try {
            win::dispCall(app.get(), L"Quit");
        } catch (...) {
            // An application without Quit ends when its last reference goes.
        }
    }
    return version;
}

std::string WindowsOffice::fileVersion(const std::string& path) {
    const std::wstring w = win::widePath(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(w.c_str(), &ignored);
    if (size == 0) return {};
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(w.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof *info)
        return {};
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace platform
