#include <windows.h>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

using win::ComPtr;
using win::Variant;

// Every object keeps COM up on its thread for as long as it lives: the ACCPAC objects are kept between
// runs.
class ComObject {
protected:
    explicit ComObject(ComPtr<IDispatch> d) : d_(std::move(d)) {}
    std::string text(const wchar_t* name) {
        Variant v = win::dispGet(d_.get(), name);
        return win::variantText(v.v);
    }
    int32_t number(const wchar_t* name) {
        Variant v = win::dispGet(d_.get(), name);
        return win::variantInt(v.v);
    }
    bool flag(const wchar_t* name) {
        Variant v = win::dispGet(d_.get(), name);
        return win::variantBool(v.v);
    }
    ComPtr<IDispatch> item(int32_t index) {
        Variant i(index);
        return win::dispObject(d_.get(), L"Item", {&i.v});
    }

    win::ComScope com_;
    ComPtr<IDispatch> d_;
};

std::string textOf(IDispatch* object, const wchar_t* name) {
    Variant v = win::dispGet(object, name);
    return win::variantText(v.v);
}

class ComApplications : public AccpacApplications, ComObject {
public:
    explicit ComApplications(ComPtr<IDispatch> d) : ComObject(std::move(d)) {}
    int32_t count() override {
        return CheckedListCount(number(L"Count"), "the Count of the company's ActiveApplications");
    }
    AccpacApplication item(int32_t index) override {
        auto entry = ComObject::item(index);
        return {textOf(entry.get(), L"Id"), textOf(entry.get(), L"Sequence")};
    }
};

class ComCompanyLink : public AccpacCompanyLink, ComObject {
public:
    explicit ComCompanyLink(ComPtr<IDispatch> d) : ComObject(std::move(d)) {}
    std::unique_ptr<AccpacApplications> activeApplications() override {
        return std::make_unique<ComApplications>(win::dispObject(d_.get(), L"ActiveApplications"));
    }
};

class ComOrganisations : public AccpacOrganisations, ComObject {
public:
    explicit ComOrganisations(ComPtr<IDispatch> d) : ComObject(std::move(d)) {}
    int32_t count() override {
        return CheckedListCount(number(L"Count"), "the Count of the session's Organisations");
    }
    AccpacOrganisation item(int32_t index) override {
        auto entry = ComObject::item(index);
        return {textOf(entry.get(), L"Id"), textOf(entry.get(), L"Name"),
                textOf(entry.get(), L"SystemDatabaseId")};
    }
};

class ComSession : public AccpacSession, ComObject {
public:
    explicit ComSession(ComPtr<IDispatch> d) : ComObject(std::move(d)) {}
    std::unique_ptr<AccpacCompanyLink> openCompanyLink(int32_t a, int32_t b) override {
        Variant va(a), vb(b);
        return std::make_unique<ComCompanyLink>(
            win::dispObject(d_.get(), L"OpenCompanyLink", {&va.v, &vb.v}));
    }
    std::unique_ptr<AccpacOrganisations> organisations() override {
        return std::make_unique<ComOrganisations>(win::dispObject(d_.get(), L"Organisations"));
    }
    bool isOpen() override { return flag(L"IsOpen"); }
    std::string user() override { return text(L"User"); }
    std::string companyId() override { return text(L"CompanyId"); }
    std::string companyName() override { return text(L"CompanyName"); }
    std::string version() override { return text(L"Version"); }
    std::string programsPath() override { return text(L"ProgramsPath"); }
    std::string sharedDataPath() override { return text(L"SharedDataPath"); }
    std::string serverName() override { return text(L"ServerName"); }
    LocalTime sessionDate() override {
        Variant v = win::dispGet(d_.get(), L"SessionDate");
        Variant date;
        if (FAILED(VariantChangeType(&date.v, &v.v, 0, VT_DATE)))
            raise(err::kTypeMismatch, "Type mismatch: SessionDate is not a date");
        SYSTEMTIME t{};
        if (!VariantTimeToSystemTime(date.v.date, &t))
            raise(err::kTypeMismatch, "Type mismatch: SessionDate is out of range");
        return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, 0};
    }
    bool remoteConnection() override { return flag(L"RemoteConnection"); }
    int32_t productSeries() override { return number(L"ProductSeries"); }
    int32_t databaseSeries() override { return number(L"DatabaseSeries"); }

    // SignOn's in/out argument.
    IDispatch* dispatch() { return d_.get(); }
    void replace(ComPtr<IDispatch> d) { d_ = std::move(d); }
};

class ComSessionManager : public AccpacSessionManager, ComObject {
public:
    explicit ComSessionManager(ComPtr<IDispatch> d) : ComObject(std::move(d)) {}
    void setApplicationId(const std::string& v) override { put(L"ApplicationId", v); }
    void setApplicationVersion(const std::string& v) override { put(L"ApplicationVersion", v); }
    void setProgramName(const std::string& v) override { put(L"ProgramName", v); }
    void setServerName(const std::string& v) override { put(L"ServerName", v); }
    void setAppHandle(int32_t v) override {
        Variant value(v);
        win::dispPut(d_.get(), L"AppHandle", value.v);
    }
    int32_t signOn(const std::string& text, AccpacSession& session) override {
        auto* ours = dynamic_cast<ComSession*>(&session);
        if (!ours)
            raise(err::kInvalidCall, "Invalid procedure call or argument: a session of another backend");
        Variant argText(text), result(int32_t{0}), argSession;
        argSession.v.vt = VT_DISPATCH;
        argSession.v.pdispVal = ours->dispatch();
        if (argSession.v.pdispVal) argSession.v.pdispVal->AddRef();
        win::dispCall(d_.get(), L"SignOn", {&argText.v, &result.v, &argSession.v});
        // The server may hand back a session of its own in the in/out argument.
        if (auto back = win::variantDispatch(argSession.v); back && back.get() != ours->dispatch())
            ours->replace(std::move(back));
        return win::variantInt(result.v);
    }

private:
    void put(const wchar_t* name, const std::string& v) {
        Variant value(v);
        win::dispPut(d_.get(), name, value.v);
    }
};

ComPtr<IDispatch> create(const wchar_t* classId, const char* what) {
    win::ComScope com;
    HRESULT why = S_OK;
    auto object = win::createObject(classId, CLSCTX_ALL, &why);
    if (!object)
        raise(err::kCannotCreateObject, std::string("ActiveX component can't create object (ACCPAC ") + what +
                                            ": " + win::errorText(static_cast<DWORD>(why)) + ")");
    return object;
}

}  // namespace

std::unique_ptr<AccpacSessionManager> WindowsAccpac::createSessionManager() {
    return std::make_unique<ComSessionManager>(create(kSessionManagerClass, "session manager"));
}

std::unique_ptr<AccpacSession> WindowsAccpac::createSession() {
    return std::make_unique<ComSession>(create(kSessionClass, "session"));
}

}  // namespace platform
