#include "email/redacted_mail.h"

#include <algorithm>

#include "core/app.h"
#include "core/app_config.h"
#include "core/log_files.h"
#include "core/machine_facts.h"
#include "core/text.h"
#include "platform/mailbox.h"
#include "platform/platform.h"

namespace nimbrel::modOutlook {

namespace {

constexpr std::string_view kMapSuffix = ".map.txt";

// The map to seed from: the newest earlier one that can be read. A map named after this run's own (a
// clock that was wrong once) is no earlier run's; one over the cap, a folder or an unreadable one is
// passed over for the next older. None only costs placeholders that differ from the earlier copies'.
std::string NewestMap(App& app) {
    const std::string prefix = SavedLogBaseName("");
    const std::string own = app.run.logStamp.empty()
                                ? std::string()
                                : SavedLogBaseName(app.run.logStamp) + std::string(kMapSuffix);
    std::vector<std::string> names;
    try {
        app.platform.fs.forEachName(app.facts.logsFolder, [&](std::string_view name, bool isDirectory) {
            if (!isDirectory && name.starts_with(prefix) && name.ends_with(kMapSuffix) &&
                (own.empty() || name <= own))
                names.emplace_back(name);
            return true;
        });
    } catch (const platform::Failure&) {
        return {};
    }
    std::sort(names.rbegin(), names.rend());
    for (const std::string& name : names) {
        try {
            const std::string path = app.join(app.facts.logsFolder, name);
            const auto info = app.platform.fs.fileInfo(path);
            if (!info || info->isDirectory || info->size > Redaction::kMapCapBytes) continue;
            std::string text = app.platform.fs.readOwnFile(path);
            if (text.size() > Redaction::kMapCapBytes) continue;  // grew since it was looked at
            return text;
        } catch (const platform::Failure&) {
        }
    }
    return {};
}

// The last part of a folder path: the user's folder name in "C:\Users\Jane" or "/home/jane".
std::string_view LastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string Unquoted(std::string_view name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return std::string(name);
}

}  // namespace

bool RedactOn(App& app) {
    return app.email.alwaysRedact || modINI::Read(app, OptionalSetting::Redact) == "1";
}

Redaction GatherPersonalValues(App& app) {
    const platform::Mailbox support = platform::ParseMailbox(app.config.supportAddress);
    Redaction r({App::productName(), "Brindle Works", support.address});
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
    // Every address of the settings that is not the vendor's, and its display name: who the log goes
    // to, who it is from.
    for (const std::string& text :
         {app.setting(Setting::EmailTo), modINI::Read(app, OptionalSetting::From)}) {
        for (const platform::Mailbox& m : platform::ParseMailboxes(text)) {
            if (LowerAscii(m.address) == LowerAscii(support.address)) continue;
            r.add(PersonalKind::Email, m.address);
            r.add(PersonalKind::Name, Unquoted(m.name));
        }
    }
    return r;
}

HiddenCopies MakeHiddenCopies(App& app) {
    HiddenCopies hidden{GatherPersonalValues(app), {}};
    hidden.values.addByPlace(app.run.log.plainText());
    hidden.copies = Redact(app.run.log, hidden.values);
    return hidden;
}

std::string HiddenDefaultSender(App& app, const Redaction& values) {
    auto placeholderOf = [&](PersonalKind kind, const std::string& value) {
        const std::string folded = FoldCase(value);
        for (const Redaction::Entry& e : values.entries())
            if (FoldCase(e.value) == folded) return e.placeholder();
        return std::string(Redaction::KindWord(kind));
    };
    return placeholderOf(PersonalKind::User, app.platform.system.loginName()) + "@" +
           placeholderOf(PersonalKind::Computer, app.platform.system.computerName());
}

std::string RedactionMapPath(const App& app, std::string_view stamp) {
    return SavedLogBasePath(app, stamp) + std::string(kMapSuffix);
}

std::string WriteRedactionMap(App& app, const Redaction& redaction) {
    if (app.run.logStamp.empty() || !app.run.saveFailure.empty()) return {};
    try {
        // A name of the program's own (never written through a link), and readable by its owner alone:
        // it holds the personal values the message left out.
        app.platform.fs.writeOwnFile(RedactionMapPath(app, app.run.logStamp),
                                     redaction.mapText(SavedLogBaseName(app.run.logStamp) + ".log"), true);
        return {};
    } catch (const platform::Failure& f) {
        return f.description();
    }
}

}  // namespace nimbrel::modOutlook
