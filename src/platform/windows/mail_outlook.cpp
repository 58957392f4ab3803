#include <windows.h>
//
#include <objbase.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attachment_name.h"
#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {
constexpr const wchar_t* kOutlook = L"Outlook.Application";
constexpr int32_t kMailItem = 0;    // olMailItem
constexpr int32_t kFormatHtml = 2;  // olFormatHTML

// The plain-name rule, and Windows's own rules for a file name: the copy is written under exactly this
// name, so a name Windows would alter, or take for a device or for a stream of another file, is refused.
std::string windowsNameProblem(const std::string& name) {
    if (std::string problem = attachmentNameProblem(name); !problem.empty()) return problem;
    const std::string quoted = "the attachment name '" + name + "'";
    if (name.find_first_of("<>:\"|?*") != std::string::npos)
        return quoted + " holds a character Windows file names cannot hold";
    if (name.back() == '.' || name.back() == ' ') return quoted + " ends in a dot or a blank";
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (auto& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                          stem[3] >= '0' && stem[3] <= '9';
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || numbered)
        return quoted + " is the name of a device";
    if (win::narrow(win::widen(name)) != name) return quoted + " is not UTF-8 text";
    return {};
}

// The current user's SID as text, empty when it cannot be read.
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    std::wstring out;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            out = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return out;
}

// Outlook attaches files only: the copies made in memory are written into a folder of this send's own,
// newly made under the user's temporary folder and open to this user alone, and removed with every file
// in it when the object goes, whatever way the send ends.
class StagingFolder {
public:
    StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() {
        for (const auto& file : files_) DeleteFileW(file.c_str());
        if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
    }

    // Empty when made, else why not.
    std::string make() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0 || n > MAX_PATH)
            return "The temporary folder is not known: " + win::errorText(GetLastError());
        std::wstring base(temp, n);
        if (base.back() != L'\\') base += L'\\';
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const std::wstring sid = currentUserSid();
        // Protected: nothing inherited, only this user may enter.
        if (!sid.empty() &&
            ConvertStringSecurityDescriptorToSecurityDescriptorW((L"D:P(A;OICI;FA;;;" + sid + L")").c_str(),
                                                                 SDDL_REVISION_1, &descriptor, nullptr))
            security.lpSecurityDescriptor = descriptor;
        DWORD error = ERROR_ALREADY_EXISTS;
        // A new name each time; a folder that is already there, whoever made it, is never used.
        for (int attempt = 0; attempt < 8 && error == ERROR_ALREADY_EXISTS; ++attempt) {
            GUID guid;
            wchar_t text[40];
            if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 40) == 0) {
                error = ERROR_GEN_FAILURE;
                break;
            }
            std::wstring leaf(text + 1, wcslen(text) - 2);  // without the braces
            const std::wstring path = base + L"nimbrel-mail-" + leaf;
            if (CreateDirectoryW(path.c_str(), &security)) {
                folder_ = path;
                error = ERROR_SUCCESS;
            } else {
                error = GetLastError();
            }
        }
        if (descriptor) LocalFree(descriptor);
        if (error != ERROR_SUCCESS)
            return "Cannot make a folder for the attachments under " + win::narrow(base) + ": " +
                   win::errorText(error);
        return {};
    }

    // Writes one copy under its name; its full path, or nothing with the reason in why.
    std::wstring write(const MailAttachmentData& data, std::string& why) {
        const std::wstring path = folder_ + L"\\" + win::widen(data.name);
        HANDLE f =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            why = "Cannot write the attachment " + data.name + ": " + win::errorText(GetLastError());
            return {};
        }
        files_.push_back(path);
        size_t done = 0;
        bool ok = true;
        while (ok && done < data.bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.bytes.size() - done, 1u << 20));
            DWORD written = 0;
            ok = WriteFile(f, data.bytes.data() + done, chunk, &written, nullptr) && written == chunk;
            done += written;
        }
        const DWORD error = GetLastError();
        ok = CloseHandle(f) && ok;
        if (!ok) {
            why = "Cannot write the attachment " + data.name + ": " + win::errorText(error);
            return {};
        }
        return path;
    }

private:
    std::wstring folder_;
    std::vector<std::wstring> files_;
};

}  // namespace

bool OutlookMail::available(const MailServer&) {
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
    for (const auto& data : message.attachedData)
        if (std::string problem = windowsNameProblem(data.name); !problem.empty())
            return {MailFailure::AttachmentUnreadable, problem};
    // Declared before anything that can fail, so that the copies go whatever way this is left.
    StagingFolder staging;
    std::vector<std::string> copies;
    if (!message.attachedData.empty()) {
        if (std::string why = staging.make(); !why.empty()) return {MailFailure::AttachmentUnreadable, why};
        for (const auto& data : message.attachedData) {
            std::string why;
            const std::wstring path = staging.write(data, why);
            if (path.empty()) return {MailFailure::AttachmentUnreadable, why};
            copies.push_back(win::narrow(path));
        }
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
        auto attach = [&](std::string full) {
            for (auto& c : full)
                if (c == '/') c = '\\';
            win::Variant source(full);
            win::dispCall(attachments.get(), L"Add", {&source.v});
            if (options.pump) options.pump();
        };
        for (const auto& path : message.attachments) attach(path);
        for (const auto& path : copies) attach(path);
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
