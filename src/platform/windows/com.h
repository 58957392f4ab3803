#pragma once
// COM without the Windows SDK's smart pointers: an owning interface pointer, a VARIANT that clears
// itself, and late binding through IDispatch by member name, as a script calls an automation object.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::win {

// COM on the calling thread for the lifetime of the object (apartment threaded, as the automation
// servers expect). A thread where COM was already set up in another mode keeps that mode.
class ComScope {
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_ = false;
};

template <class I>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(I* p) : p_(p) {}  // takes the reference
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() {
        if (p_) p_->Release();
    }
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    I** out() {
        *this = ComPtr();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }

private:
    I* p_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v); }
    explicit Variant(const std::string& utf8);
    explicit Variant(int32_t i) {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& o) noexcept {
        v = o.v;
        VariantInit(&o.v);
    }
    ~Variant() { VariantClear(&v); }
    VARIANT v;
};

// The value as text the way the automation caller sees it (numbers in decimal, booleans "True"/"False");
// empty for Empty and Null.
std::string variantText(const VARIANT& v);
// The value as a 32-bit integer; throws platform::Failure (type mismatch) when it is not a number.
int32_t variantInt(const VARIANT& v);
bool variantBool(const VARIANT& v);
// A Variant holding an IDispatch (or IUnknown that gives one), else nothing.
ComPtr<IDispatch> variantDispatch(const VARIANT& v);
// The text elements of a SAFEARRAY variant (an adapter's IPAddress); empty for Null.
std::vector<std::string> variantTexts(const VARIANT& v);

// The member of an object by name; each throws platform::Failure with the HRESULT and the member name
// (and the server's own description where it gave one).
Variant dispGet(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args = {});
void dispPut(IDispatch* object, const wchar_t* name, const VARIANT& value);
Variant dispCall(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args = {});
ComPtr<IDispatch> dispObject(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args = {});

// Creates an object by class identifier or ProgID ("{...}" or "Word.Application"); nothing when the
// class is not registered or will not start. context: CLSCTX_ALL or CLSCTX_LOCAL_SERVER.
ComPtr<IDispatch> createObject(const std::wstring& classIdOrProgId, DWORD context, HRESULT* why = nullptr);

}  // namespace platform::win
