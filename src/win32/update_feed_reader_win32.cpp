#include "win32/update_feed_reader_win32.h"

#include <windows.h>
#undef MessageBox  // the core has a MessageBox of its own

#include <shlwapi.h>
#include <xmllite.h>

#include <string>
#include <vector>

#include "win32/window_support.h"

namespace nimbrel::win32 {

namespace {
updates::FeedReading refused(std::string why) {
    updates::FeedReading r;
    r.error = std::move(why);
    return r;
}

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// The reader's factory from the system's DLL (the import library is not part of the toolchain).
CreateReader readerFactory() {
    static CreateReader create = [] {
        HMODULE dll = LoadLibraryW(L"xmllite.dll");
        return dll ? reinterpret_cast<CreateReader>(
                         reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")))
                   : nullptr;
    }();
    return create;
}
}  // namespace

updates::FeedReading Win32UpdateFeedReader::parse(std::string_view document) const {
    CreateReader create = readerFactory();
    if (!create) return refused("The system cannot read XML.");
    IStream* stream =
        SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()), UINT(document.size()));
    if (!stream) return refused("Not enough memory to read the update feed.");
    IXmlReader* reader = nullptr;
    if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr)) || !reader) {
        stream->Release();
        return refused("The system cannot read XML.");
    }
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    HRESULT hr = reader->SetInput(stream);
    // The names of the open elements; an element in a namespace never matches the unprefixed path.
    std::vector<std::string> open;
    std::optional<std::string> version;
    // Inside the version element: its depth among the open elements, and its text so far.
    size_t versionDepth = 0;
    std::wstring versionText;
    XmlNodeType node{};
    while (SUCCEEDED(hr) && (hr = reader->Read(&node)) == S_OK) {
        if (node == XmlNodeType_DocumentType) {
            hr = E_FAIL;
            break;
        }
        if (node == XmlNodeType_Element) {
            const wchar_t* local = nullptr;
            const wchar_t* ns = nullptr;
            reader->GetLocalName(&local, nullptr);
            reader->GetNamespaceUri(&ns, nullptr);
            std::string name = ns && *ns ? std::string() : narrow(local ? local : L"");
            const size_t depth = open.size();
            const bool empty = reader->IsEmptyElement();
            if (!version && !versionDepth && updates::isFeedVersionElement(open, name)) {
                if (empty) {
                    version = std::string();
                    continue;
                }
                versionDepth = depth + 1;
                versionText.clear();
            }
            if (!empty) open.push_back(std::move(name));
        } else if (node == XmlNodeType_EndElement) {
            if (versionDepth && open.size() == versionDepth) {
                version = updates::feedVersionText(narrow(versionText));
                versionDepth = 0;
            }
            if (!open.empty()) open.pop_back();
        } else if (versionDepth && (node == XmlNodeType_Text || node == XmlNodeType_CDATA ||
                                    node == XmlNodeType_Whitespace)) {
            const wchar_t* value = nullptr;
            UINT length = 0;
            reader->GetValue(&value, &length);
            if (value) versionText.append(value, length);
        }
    }
    reader->Release();
    stream->Release();
    // The whole document must be well-formed, also after the version element.
    if (FAILED(hr))
        return refused("The update feed is not well-formed XML (error 0x" + [hr] {
            char code[16];
            wsprintfA(code, "%08lX", static_cast<unsigned long>(hr));
            return std::string(code);
        }() + ").");
    updates::FeedReading r;
    r.parsed = true;
    r.version = std::move(version);
    return r;
}

}  // namespace nimbrel::win32
