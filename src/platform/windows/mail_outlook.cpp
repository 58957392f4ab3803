#include <windows.h>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {
constexpr const wchar_t* kOutlook = L"Outlook.Application";
constexpr int32_t kMailItem = 0;    // olMailItem
constexpr int32_t kFormatHtml = 2;  // olFormatHTML
}  // namespace

bool OutlookMail::available() {
    CLSID clsid;
    return SUCCEEDED(CLSIDFromProgID(kOutlook, &clsid));
}

MailResult OutlookMail::send(const MailServer&, const MailMessage& message, const MailOptions& options) {
    // Outlook sends with the profile's own account: the server settings are the SMTP client's.
    for (const auto& path : message.attachments) {
        const DWORD a = GetFileAttributesW(win::widePath(path).c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
            return {MailFailure::AttachmentUnreadable, "Cannot read the attachment " + path};
    }
    win::ComScope com;
    HRESULT why = S_OK;
    auto outlook = win::createObject(kOutlook, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, &why);
    if (!outlook)
        return {MailFailure::ClientUnavailable,
                "Outlook cannot be started: " + win::errorText(static_cast<DWORD>(why))};
    if (options.pump) options.pump();
    try {
        win::Variant kind(kMailItem);
        auto item = win::dispObject(outlook.get(), L"CreateItem", {&kind.v});
        // The files first, then the addressing, the HTML format and last the body, so that Outlook
        // converts the body into the format already set.
        auto attachments = win::dispObject(item.get(), L"Attachments");
        for (const auto& path : message.attachments) {
            std::string full = path;
            for (auto& c : full)
                if (c == '/') c = '\\';
            win::Variant source(full);
            win::dispCall(attachments.get(), L"Add", {&source.v});
            if (options.pump) options.pump();
        }
        win::Variant to(message.to), subject(message.subject), format(kFormatHtml), body(message.body);
        win::dispPut(item.get(), L"To", to.v);
        win::dispPut(item.get(), L"Subject", subject.v);
        win::dispPut(item.get(), L"BodyFormat", format.v);
        win::dispPut(item.get(), L"Body", body.v);
        win::dispCall(item.get(), L"Send");
    } catch (const Failure& f) {
        return {MailFailure::Other, f.description()};
    }
    return {};
}

}  // namespace platform
