// A stand-in for ACCPAC's automation classes: an in-process COM server (registered with regsvr32)
// that registers the three ACCPAC class identifiers and answers the calls the program makes from a
// profile file, the one the Linux substitute reads (tests/fixtures/accpac/accpac-session.ini). The
// profile is named by NIMBREL_TEST_ACCPAC_PROFILE; relative paths in it start at its folder.
#include <cwchar>

#include "dispatch_object.h"

namespace {

using nimbrel::testcom::ClassFactory;
using nimbrel::testcom::DispatchObject;

HMODULE g_module = nullptr;
bool g_signedOn = false;  // one sign-on per process, as the program makes it

const wchar_t* kManager = L"{BB37D786-4CA2-4FA0-A8C4-E85BC2523EA9}";
const wchar_t* kSession = L"{B3B13604-A675-11D2-9B95-00104B71EB3F}";
const wchar_t* kCompanyLink = L"{DFF32BD4-AA35-11D2-9B9C-00104B71EB3F}";

std::wstring profile() { return nimbrel::testcom::envText(L"NIMBREL_TEST_ACCPAC_PROFILE"); }

std::wstring value(const std::wstring& section, const std::wstring& key) {
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 1024, profile().c_str());
    return buffer;
}

std::wstring pathValue(const std::wstring& key) {
    std::wstring v = value(L"Session", key);
    if (v.empty() || v[0] == L'\\' || (v.size() > 1 && v[1] == L':')) return v;
    std::wstring folder = profile();
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    for (auto& c : v)
        if (c == L'/') c = L'\\';
    return folder + L"\\" + v;
}

class Entry : public DispatchObject {
public:
    Entry(std::wstring section, int index, std::vector<std::wstring> fields)
        : DispatchObject(fields), section_(std::move(section)), index_(index) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS*, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        return setText(result, value(section_, name + std::to_wstring(index_ + 1)));
    }

private:
    std::wstring section_;
    int index_;
};

class List : public DispatchObject {
public:
    List(std::wstring section, std::vector<std::wstring> fields)
        : DispatchObject({L"Count", L"Item"}), section_(std::move(section)), fields_(std::move(fields)) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        const int count = _wtoi(value(section_, L"Count").c_str());
        if (name == L"Count") return setNumber(result, count);
        const int index = number(params, 0);
        if (index < 0 || index >= count) return DISP_E_BADINDEX;
        return setObject(result, new Entry(section_, index, fields_));
    }

private:
    std::wstring section_;
    std::vector<std::wstring> fields_;
};

class CompanyLink : public DispatchObject {
public:
    CompanyLink() : DispatchObject({L"ActiveApplications"}) {}
    HRESULT member(const std::wstring&, bool put, DISPPARAMS*, VARIANT* result) override {
        if (put || !g_signedOn) return DISP_E_EXCEPTION;
        return setObject(result, new List(L"ActiveApplications", {L"Id", L"Sequence"}));
    }
};

class Session : public DispatchObject {
public:
    Session()
        : DispatchObject({L"OpenCompanyLink", L"Organisations", L"IsOpen", L"User", L"CompanyId",
                          L"CompanyName", L"Version", L"ProgramsPath", L"SharedDataPath", L"ServerName",
                          L"SessionDate", L"RemoteConnection", L"ProductSeries", L"DatabaseSeries"}) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        // Before a sign-on the session holds nothing.
        if (!g_signedOn) {
            if (name == L"IsOpen" || name == L"RemoteConnection") return setBool(result, false);
            if (name == L"ProductSeries" || name == L"DatabaseSeries") return setNumber(result, 0);
            if (name == L"OpenCompanyLink" || name == L"Organisations" || name == L"SessionDate")
                return DISP_E_EXCEPTION;
            return setText(result, L"");
        }
        if (name == L"OpenCompanyLink") {
            if (number(params, 0) != 1 || number(params, 1) != 0) return DISP_E_EXCEPTION;
            return setObject(result, new CompanyLink());
        }
        if (name == L"Organisations")
            return setObject(result, new List(L"Organisations", {L"Id", L"Name", L"SystemDatabaseId"}));
        if (name == L"IsOpen" || name == L"RemoteConnection")
            return setBool(result, value(L"Session", name) == L"1");
        if (name == L"ProductSeries" || name == L"DatabaseSeries")
            return setNumber(result, _wtoi(value(L"Session", name).c_str()));
        if (name == L"ProgramsPath" || name == L"SharedDataPath") return setText(result, pathValue(name));
        if (name == L"SessionDate") {
            const std::wstring d = value(L"Session", name);  // 2026-12-24
            SYSTEMTIME t{};
            if (swscanf(d.c_str(), L"%hu-%hu-%hu", &t.wYear, &t.wMonth, &t.wDay) != 3)
                return DISP_E_EXCEPTION;
            result->vt = VT_DATE;
            return SystemTimeToVariantTime(&t, &result->date) ? S_OK : DISP_E_EXCEPTION;
        }
        return setText(result, value(L"Session", name));
    }
};

class SessionManager : public DispatchObject {
public:
    SessionManager()
        : DispatchObject({L"ApplicationId", L"ApplicationVersion", L"ProgramName", L"ServerName",
                          L"AppHandle", L"SignOn"}) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (name != L"SignOn") {
            if (put) {
                if (name == L"ApplicationId") applicationId_ = text(params, -1);
                return S_OK;
            }
            return name == L"ApplicationId" ? setText(result, applicationId_) : setText(result, L"");
        }
        // SignOn(text, out result, in/out session)
        VARIANT* out = arg(params, 1);
        if (!out) return DISP_E_BADPARAMCOUNT;
        g_signedOn = applicationId_ == L"CS" && value(L"Session", L"SignOn") == L"1";
        VariantClear(out);
        out->vt = VT_I4;
        out->lVal = g_signedOn ? 1 : 0;
        return S_OK;
    }

private:
    std::wstring applicationId_;
};

IDispatch* makeManager() { return new SessionManager(); }
IDispatch* makeSession() { return new Session(); }
IDispatch* makeCompanyLink() { return new CompanyLink(); }

ClassFactory g_managerFactory(makeManager), g_sessionFactory(makeSession), g_linkFactory(makeCompanyLink);

CLSID parse(const wchar_t* text) {
    CLSID id;
    CLSIDFromString(text, &id);
    return id;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    ClassFactory* f = nullptr;
    if (IsEqualCLSID(clsid, parse(kManager)))
        f = &g_managerFactory;
    else if (IsEqualCLSID(clsid, parse(kSession)))
        f = &g_sessionFactory;
    else if (IsEqualCLSID(clsid, parse(kCompanyLink)))
        f = &g_linkFactory;
    if (!f) return CLASS_E_CLASSNOTAVAILABLE;
    return f->QueryInterface(riid, out);
}

HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

HRESULT WINAPI DllRegisterServer() {
    for (const wchar_t* id : {kManager, kSession, kCompanyLink}) {
        const HRESULT hr = nimbrel::testcom::registerServer(g_module, id, nullptr);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer() {
    for (const wchar_t* id : {kManager, kSession, kCompanyLink})
        nimbrel::testcom::unregisterServer(id, nullptr);
    return S_OK;
}

}  // extern "C"
