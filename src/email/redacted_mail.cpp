#include "email/redacted_mail.h"

#include "core/app.h"
#include "core/log_files.h"
#include "core/machine_facts.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel::modOutlook {

namespace {

constexpr std::string_view kMapSuffix = ".map.txt";
// A map is a line per value: 100,000 organisations make a few MB. Anything far bigger is no map of ours.
constexpr uint64_t kMapCap = 64 << 20;

// The newest map in the Logs folder. A missing or unreadable one only costs placeholders that differ
// from the earlier copies'.
std::string NewestMap(App& app) {
    std::string newest;
    const std::string prefix = SavedLogBaseName("");
    try {
        app.platform.fs.forEachName(app.facts.logsFolder, [&](std::string_view name, bool isDirectory) {
            if (!isDirectory && name.starts_with(prefix) && name.ends_with(kMapSuffix) && name > newest)
                newest = std::string(name);
            return true;
        });
        if (newest.empty()) return {};
        const std::string path = app.join(app.facts.logsFolder, newest);
        const auto info = app.platform.fs.fileInfo(path);
        if (!info || info->isDirectory || info->size > kMapCap) return {};
        return app.platform.fs.readFile(path);
    } catch (const platform::Failure&) {
        return {};
    }
}

// The address inside "Name <address>", or the text itself.
std::string_view BareAddress(std::string_view text) {
    const size_t open = text.rfind('<'), close = text.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close)
        return text.substr(open + 1, close - open - 1);
    return text;
}

// The last part of a folder path: the user's folder name in "C:\Users\Jane" or "/home/jane".
std::string_view LastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool RedactOn(App& app) {
    return app.email.alwaysRedact || modINI::Read(app, OptionalSetting::Redact) == "1";
}

Redaction RunRedaction(App& app) {
    Redaction r;
    r.seed(NewestMap(app));
    auto& sys = app.platform.system;
    // The workstation's own names first, in a fixed order: two runs of one machine number them alike.
    r.add(PersonalKind::Computer, app.facts.computerName);
    r.add(PersonalKind::Computer, sys.computerName());
    const std::string domainUser = DomainUser(app);
    const size_t cut = domainUser.find('\\');
    r.add(PersonalKind::User, sys.loginName());
    r.add(PersonalKind::User, domainUser.substr(cut + 1));
    r.add(PersonalKind::Domain, domainUser.substr(0, cut));
    for (const char* folder : {"USERPROFILE", "HOME"})
        if (const auto path = sys.env(folder); path && !path->empty())
            r.add(PersonalKind::User, LastPart(*path));
    r.add(app.run.personal);
    // Addresses in the settings that are not the vendor's: who the log goes to, who it is from.
    const std::string support(BareAddress(app.config.supportAddress));
    for (const std::string& text :
         {app.setting(Setting::EmailTo), modINI::Read(app, OptionalSetting::From)}) {
        const std::string_view address = BareAddress(text);
        if (!address.empty() && LowerAscii(address) != LowerAscii(support))
            r.add(PersonalKind::Email, address);
    }
    return r;
}

std::string RedactionMapPath(const App& app, std::string_view stamp) {
    return SavedLogBasePath(app, stamp) + std::string(kMapSuffix);
}

std::string WriteRedactionMap(App& app, const Redaction& redaction) {
    if (app.run.logStamp.empty() || !app.run.saveFailure.empty()) return {};
    try {
        app.platform.fs.writeFileAtomic(RedactionMapPath(app, app.run.logStamp),
                                        redaction.mapText(SavedLogBaseName(app.run.logStamp) + ".log"));
        return {};
    } catch (const platform::Failure& f) {
        return f.description();
    }
}

}  // namespace nimbrel::modOutlook
