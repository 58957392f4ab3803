// A stand-in for Outlook's automation object: an in-process COM server registered as
// "Outlook.Application" that records the mail item it is asked to send (recipient, subject, each
// attachment, body) to the UTF-8 file named by NIMBREL_TEST_OUTLOOK_RECORD. After the body comes each
// attachment's content as the file held it when it was added: a line "--- Attachment NAME (N bytes) ---"
// and its N bytes.
#include <string>
#include <vector>

#include "dispatch_object.h"

namespace {

using nimbrel::testcom::ClassFactory;
using nimbrel::testcom::DispatchObject;

HMODULE g_module = nullptr;
const wchar_t* kClass = L"{6D1F4A2E-9B3C-4E57-8A61-0C2D3E4F5A6B}";
const wchar_t* kProgId = L"Outlook.Application";

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool readFile(const std::wstring& path, std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(f, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
    CloseHandle(f);
    return ok;
}

struct Mail {
    std::wstring to, subject, body;
    int32_t bodyFormat = 0;  // olFormatUnspecified until it is set
    std::vector<std::wstring> attachments;
    std::vector<std::string> contents;  // each attachment's bytes, read when it was added
    std::string order;                  // the members set, in the order the client set them
};

class Attachments : public DispatchObject {
public:
    // Holds a reference to the item whose mail it fills.
    Attachments(IDispatch* item, Mail* mail) : DispatchObject({L"Add", L"Count"}), item_(item), mail_(mail) {
        item_->AddRef();
    }
    ~Attachments() override { item_->Release(); }
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        if (name == L"Count") return setNumber(result, static_cast<int32_t>(mail_->attachments.size()));
        const std::wstring path = text(params, 0);
        // Outlook refuses a file it cannot open, and takes in its content at once.
        std::string bytes;
        if (!readFile(path, bytes)) return DISP_E_EXCEPTION;
        mail_->attachments.push_back(path);
        mail_->contents.push_back(std::move(bytes));
        mail_->order += mail_->order.empty() ? "Attachment" : " Attachment";
        return S_OK;
    }

private:
    IDispatch* item_;
    Mail* mail_;
};

class MailItem : public DispatchObject {
public:
    MailItem() : DispatchObject({L"To", L"Subject", L"Body", L"BodyFormat", L"Attachments", L"Send"}) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (put) mail_.order += (mail_.order.empty() ? "" : " ") + utf8(name);
        if (name == L"BodyFormat") {
            if (!put) return setNumber(result, mail_.bodyFormat);
            mail_.bodyFormat = number(params, -1);
            return S_OK;
        }
        std::wstring* field = name == L"To"        ? &mail_.to
                              : name == L"Subject" ? &mail_.subject
                              : name == L"Body"    ? &mail_.body
                                                   : nullptr;
        if (field) {
            if (put)
                *field = text(params, -1);
            else
                setText(result, *field);
            return S_OK;
        }
        if (put) return DISP_E_MEMBERNOTFOUND;
        if (name == L"Attachments") {
            return setObject(result, new Attachments(this, &mail_));
        }
        return send();
    }

private:
    HRESULT send() {
        if (mail_.to.empty()) return DISP_E_EXCEPTION;  // Outlook needs a recipient
        std::string record = "To: " + utf8(mail_.to) + "\r\nSubject: " + utf8(mail_.subject) + "\r\n";
        for (const auto& a : mail_.attachments) record += "Attachment: " + utf8(a) + "\r\n";
        record += "BodyFormat: " + std::to_string(mail_.bodyFormat) + "\r\nOrder: " + mail_.order + "\r\n";
        record += "\r\n" + utf8(mail_.body);
        for (size_t i = 0; i < mail_.attachments.size(); ++i) {
            const std::wstring& path = mail_.attachments[i];
            const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
            record += "\r\n--- Attachment " + utf8(name) + " (" + std::to_string(mail_.contents[i].size()) +
                      " bytes) ---\r\n" + mail_.contents[i];
        }
        const std::wstring path = nimbrel::testcom::envText(L"NIMBREL_TEST_OUTLOOK_RECORD");
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (f == INVALID_HANDLE_VALUE) return DISP_E_EXCEPTION;
        DWORD written = 0;
        const BOOL ok = WriteFile(f, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(f);
        return ok ? S_OK : DISP_E_EXCEPTION;
    }
    Mail mail_;
};

class Application : public DispatchObject {
public:
    Application() : DispatchObject({L"CreateItem", L"Version", L"Quit"}) {}
    HRESULT member(const std::wstring& name, bool put, DISPPARAMS* params, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        if (name == L"Version") return setText(result, L"16.0.0.1 (test server)");
        if (name == L"Quit") return S_OK;
        if (number(params, 0) != 0) return DISP_E_EXCEPTION;  // olMailItem only
        return setObject(result, new MailItem());
    }
};

IDispatch* makeApplication() { return new Application(); }
ClassFactory g_factory(makeApplication);

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    CLSID ours;
    CLSIDFromString(kClass, &ours);
    if (!IsEqualCLSID(clsid, ours)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
HRESULT WINAPI DllRegisterServer() { return nimbrel::testcom::registerServer(g_module, kClass, kProgId); }
HRESULT WINAPI DllUnregisterServer() { return nimbrel::testcom::unregisterServer(kClass, kProgId); }

}  // extern "C"
