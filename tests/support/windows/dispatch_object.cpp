#include "dispatch_object.h"

#include <olectl.h>

namespace nimbrel::testcom {

HRESULT DispatchObject::QueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    HRESULT hr = S_OK;
    for (UINT n = 0; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        if (n > 0) continue;  // named arguments are not used by the callers
        for (size_t i = 0; i < members_.size(); ++i)
            if (_wcsicmp(members_[i].c_str(), names[n]) == 0) ids[n] = static_cast<DISPID>(i + 1);
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* info, UINT*) {
    if (id < 1 || static_cast<size_t>(id) > members_.size()) return DISP_E_MEMBERNOTFOUND;
    VARIANT scratch;
    VariantInit(&scratch);
    const HRESULT hr =
        member(members_[id - 1], (flags & DISPATCH_PROPERTYPUT) != 0, params, result ? result : &scratch);
    VariantClear(&scratch);
    if (hr == DISP_E_EXCEPTION && info) {
        info->scode = E_FAIL;
        info->bstrDescription = SysAllocString(L"The test server refused the call");
    }
    return hr;
}

VARIANT* DispatchObject::arg(DISPPARAMS* params, int index) {
    // A put's value is the one named argument, first in the array; positional ones follow, last first.
    const bool put = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    const int positional = static_cast<int>(params->cArgs) - (put ? 1 : 0);
    int at;
    if (index < 0) {
        if (!put) return nullptr;
        at = 0;
    } else {
        if (index >= positional) return nullptr;
        at = static_cast<int>(params->cArgs) - 1 - index;
    }
    VARIANT* v = &params->rgvarg[at];
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v;
}

std::wstring DispatchObject::text(DISPPARAMS* params, int index) {
    VARIANT* v = arg(params, index);
    if (!v) return {};
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, v, 0, VT_BSTR))) return {};
    std::wstring out(copy.bstrVal, SysStringLen(copy.bstrVal));
    VariantClear(&copy);
    return out;
}

int32_t DispatchObject::number(DISPPARAMS* params, int index) {
    VARIANT* v = arg(params, index);
    if (!v) return 0;
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, v, 0, VT_I4))) return 0;
    return copy.lVal;
}

HRESULT DispatchObject::setText(VARIANT* result, const std::wstring& v) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(v.data(), static_cast<UINT>(v.size()));
    return S_OK;
}

HRESULT DispatchObject::setNumber(VARIANT* result, int32_t v) {
    result->vt = VT_I4;
    result->lVal = v;
    return S_OK;
}

HRESULT DispatchObject::setBool(VARIANT* result, bool v) {
    result->vt = VT_BOOL;
    result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DispatchObject::setObject(VARIANT* result, IDispatch* object) {
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    return S_OK;
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** out) {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IDispatch* object = create_();
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

namespace {
LONG setValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return rc;
}
}  // namespace

HRESULT registerServer(HMODULE module, const wchar_t* clsid, const wchar_t* progId) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    const std::wstring key = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
    if (setValue(HKEY_CLASSES_ROOT, key, nullptr, path) != ERROR_SUCCESS ||
        setValue(HKEY_CLASSES_ROOT, key, L"ThreadingModel", L"Apartment") != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    if (progId &&
        setValue(HKEY_CLASSES_ROOT, std::wstring(progId) + L"\\CLSID", nullptr, clsid) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT unregisterServer(const wchar_t* clsid, const wchar_t* progId) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + clsid).c_str());
    if (progId) RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
    return S_OK;
}

std::wstring envText(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace nimbrel::testcom
