#include "platform/windows/com.h"

#include "platform/failure.h"
#include "platform/windows/win_text.h"

namespace platform::win {

ComScope::ComScope() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    initialised_ = SUCCEEDED(hr);  // S_FALSE (already set up) counts, and is balanced too
}

ComScope::~ComScope() {
    if (initialised_) CoUninitialize();
}

Variant::Variant(const std::string& utf8) {
    VariantInit(&v);
    const std::wstring w = widen(utf8);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string variantText(const VARIANT& in) {
    if (in.vt == VT_EMPTY || in.vt == VT_NULL) return {};
    if (in.vt == VT_BSTR) return narrow(std::wstring_view(in.bstrVal, SysStringLen(in.bstrVal)));
    if (in.vt == VT_BOOL) return in.boolVal ? "True" : "False";
    VARIANT copy;
    VariantInit(&copy);
    // Numbers in the invariant form: the report's figures do not follow the user's decimal separator.
    if (FAILED(VariantChangeTypeEx(&copy, const_cast<VARIANT*>(&in), MAKELCID(LANG_ENGLISH, SORT_DEFAULT), 0,
                                   VT_BSTR)))
        return {};
    std::string text = narrow(std::wstring_view(copy.bstrVal, SysStringLen(copy.bstrVal)));
    VariantClear(&copy);
    return text;
}

int32_t variantInt(const VARIANT& in) {
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantChangeType(&copy, const_cast<VARIANT*>(&in), 0, VT_I4);
    if (FAILED(hr)) raise(err::kTypeMismatch, "Type mismatch");
    return copy.lVal;
}

bool variantBool(const VARIANT& in) {
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantChangeType(&copy, const_cast<VARIANT*>(&in), 0, VT_BOOL);
    if (FAILED(hr)) raise(err::kTypeMismatch, "Type mismatch");
    return copy.boolVal != VARIANT_FALSE;
}

ComPtr<IDispatch> variantDispatch(const VARIANT& in) {
    ComPtr<IDispatch> out;
    if (in.vt == VT_DISPATCH && in.pdispVal) {
        in.pdispVal->AddRef();
        return ComPtr<IDispatch>(in.pdispVal);
    }
    if (in.vt == VT_UNKNOWN && in.punkVal) in.punkVal->QueryInterface(IID_IDispatch, out.outVoid());
    return out;
}

std::vector<std::string> variantTexts(const VARIANT& in) {
    std::vector<std::string> out;
    if (!(in.vt & VT_ARRAY) || !in.parray) return out;
    SAFEARRAY* array = in.parray;
    if (SafeArrayGetDim(array) != 1) return out;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(array, 1, &lo);
    SafeArrayGetUBound(array, 1, &hi);
    const VARTYPE element = in.vt & VT_TYPEMASK;
    for (LONG i = lo; i <= hi; ++i) {
        if (element == VT_BSTR) {
            BSTR s = nullptr;
            if (SUCCEEDED(SafeArrayGetElement(array, &i, &s))) {
                out.push_back(narrow(std::wstring_view(s, SysStringLen(s))));
                SysFreeString(s);
            }
        } else if (element == VT_VARIANT) {
            Variant item;
            if (SUCCEEDED(SafeArrayGetElement(array, &i, &item.v))) out.push_back(variantText(item.v));
        }
    }
    return out;
}

namespace {

Variant invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT*> args,
               const VARIANT* putValue) {
    const std::string member = narrow(name);
    if (!object) raise(91, "Object variable not set (" + member + ")");
    DISPID id = 0;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) raiseHresult(hr, "Object doesn't support this property or method: " + member);
    // IDispatch takes the arguments last first; a property's new value comes first of all, as the one
    // named argument.
    std::vector<VARIANT> list;
    if (putValue) list.push_back(*putValue);
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        VARIANT byRef;
        VariantInit(&byRef);
        byRef.vt = VT_BYREF | VT_VARIANT;
        byRef.pvarVal = *it;
        list.push_back(byRef);
    }
    DISPPARAMS params{};
    params.rgvarg = list.empty() ? nullptr : list.data();
    params.cArgs = static_cast<UINT>(list.size());
    DISPID named = DISPID_PROPERTYPUT;
    if (putValue) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO info{};
    UINT argError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, putValue ? nullptr : &result.v,
                        &info, &argError);
    if (FAILED(hr)) {
        std::string description;
        if (hr == DISP_E_EXCEPTION) {
            if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
            description = narrow(info.bstrDescription);
            if (FAILED(info.scode)) hr = info.scode;
        }
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        if (!description.empty()) throw Failure(static_cast<int32_t>(hr), description);
        raiseHresult(hr, member);
    }
    return result;
}

}  // namespace

Variant dispGet(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args) {
    return invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), nullptr);
}

void dispPut(IDispatch* object, const wchar_t* name, const VARIANT& value) {
    invoke(object, name, DISPATCH_PROPERTYPUT, {}, &value);
}

Variant dispCall(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args) {
    return invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args), nullptr);
}

ComPtr<IDispatch> dispObject(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args) {
    Variant v = dispGet(object, name, std::move(args));
    auto out = variantDispatch(v.v);
    if (!out) raise(err::kTypeMismatch, "Type mismatch: " + narrow(name) + " gave no object");
    return out;
}

ComPtr<IDispatch> createObject(const std::wstring& classIdOrProgId, DWORD context, HRESULT* why) {
    CLSID clsid;
    HRESULT hr = classIdOrProgId.rfind(L"{", 0) == 0 ? CLSIDFromString(classIdOrProgId.c_str(), &clsid)
                                                     : CLSIDFromProgID(classIdOrProgId.c_str(), &clsid);
    ComPtr<IDispatch> out;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, context, IID_IDispatch, out.outVoid());
    if (why) *why = hr;
    if (FAILED(hr)) return {};
    return out;
}

}  // namespace platform::win
