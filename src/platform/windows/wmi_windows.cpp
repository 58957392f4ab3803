#include "platform/windows/com.h"
#include "platform/windows/win_text.h"
#include "platform/windows/wmi.h"

namespace platform::win {

void wmiQuery(const wchar_t* wql, const std::function<void(IWbemClassObject& row)>& each) {
    ComScope com;
    ComPtr<IWbemLocator> locator;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  locator.outVoid());
    if (FAILED(hr)) raiseHresult(hr, "Cannot start WMI");
    ComPtr<IWbemServices> services;
    BSTR ns = SysAllocString(L"ROOT\\CIMV2");
    hr = locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
    SysFreeString(ns);
    if (FAILED(hr)) raiseHresult(hr, "Cannot connect to WMI root\\cimv2");
    CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    ComPtr<IEnumWbemClassObject> rows;
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(wql);
    hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                             rows.out());
    SysFreeString(language);
    SysFreeString(query);
    if (FAILED(hr)) raiseHresult(hr, "WMI query failed: " + narrow(wql));
    for (;;) {
        ComPtr<IWbemClassObject> row;
        ULONG got = 0;
        hr = rows->Next(WBEM_INFINITE, 1, row.out(), &got);
        if (FAILED(hr)) raiseHresult(hr, "WMI query failed: " + narrow(wql));
        if (got == 0 || !row) break;
        each(*row.get());
    }
}

}  // namespace platform::win
