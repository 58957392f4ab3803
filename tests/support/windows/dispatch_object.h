#pragma once
// The test COM servers' building blocks: an IDispatch object whose members are looked up by name (as a
// late-bound caller asks for them), a class factory, and the registry entries of an in-process server.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <vector>

namespace nimbrel::testcom {

class DispatchObject : public IDispatch {
public:
    // QueryInterface, AddRef, Release
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* argError) override;

protected:
    explicit DispatchObject(std::vector<std::wstring> members) : members_(std::move(members)) {}
    virtual ~DispatchObject() = default;
    // member: one of the names given; put: a property is being set (value = arg(params, -1)).
    virtual HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) = 0;

    // The positional argument index (0 = first) by reference-free value; -1: a put's new value.
    static VARIANT* arg(DISPPARAMS* params, int index);
    static std::wstring text(DISPPARAMS* params, int index);
    static int32_t number(DISPPARAMS* params, int index);
    static HRESULT setText(VARIANT* result, const std::wstring& v);
    static HRESULT setNumber(VARIANT* result, int32_t v);
    static HRESULT setBool(VARIANT* result, bool v);
    static HRESULT setObject(VARIANT* result, IDispatch* object);  // takes the reference

private:
    LONG refs_ = 1;
    std::vector<std::wstring> members_;
};

// Creates one object class; the factory gives the new object's first reference away.
class ClassFactory : public IClassFactory {
public:
    using Create = IDispatch* (*)();
    explicit ClassFactory(Create create) : create_(create) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static lifetime
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Create create_;
};

// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 = this DLL (apartment threaded), and the ProgID's
// CLSID key when one is given.
HRESULT registerServer(HMODULE module, const wchar_t* clsid, const wchar_t* progId);
HRESULT unregisterServer(const wchar_t* clsid, const wchar_t* progId);

// An environment variable's value; empty when unset.
std::wstring envText(const wchar_t* name);

}  // namespace nimbrel::testcom
