#include "sessionlog/accpac/accpac_sections.h"

#include "core/app.h"
#include "core/module_catalogue.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

namespace {

// Spaces only, as the classic Trim does: a TAB in a description stays.
void warning(App& app, const std::string& text) {
    app.run.log.setBold(true);
    app.run.log.setColour(kRed);
    app.run.log.append("\r\n*** " + text + " ***\r\n");
}

std::string counted(const char* title, long long count) {
    return std::string(title) + " (Count: " + std::to_string(count) + ")";
}

}  // namespace

std::string ProductSeriesName(int32_t code) {
    switch (code) {
        case 1:
            return "Enterprise Series";
        case 2:
            return "CGA";
        case 4:
            return "Corporate Series";
        case 5:
            return "Discovery Series";
        case 6:
            return "Small Business Series";
        default:
            return {};
    }
}

std::string DatabaseSeriesName(int32_t code) {
    switch (code) {
        case 0:
            return "Pervasive SQL";
        case 2:
            return "Microsoft SQL";
        case 3:
            return "IBM DB2";
        case 4:
            return "Oracle";
        case 5:
            return "Ingres";
        default:
            return {};
    }
}

void ReadSeriesNames(App& app, Step& step) {
    auto& a = app.accpac;
    a.productSeriesName.clear();
    a.databaseSeriesName.clear();
    if (a.signOnResult == 0 || !a.session) return;
    step([&] { a.productSeriesName = ProductSeriesName(a.session->productSeries()); });
    step([&] { a.databaseSeriesName = DatabaseSeriesName(a.session->databaseSeries()); });
}

std::string NumberedRows(const std::vector<std::string>& codes, const ModuleCatalogue& catalogue) {
    std::string rows;
    for (size_t p = 0; p < codes.size(); ++p) {
        if (codes[p].empty()) continue;
        const auto desc = catalogue.lookup(codes[p]);
        rows += std::to_string(p + 1) + ".\t" + VisibleControls(TrimSpaces(desc ? *desc : codes[p])) + "\r\n";
    }
    return rows;
}

std::string OrganisationRowText(const platform::AccpacOrganisation& o) {
    const std::string id = VisibleControls(TrimSpaces(o.id)), name = VisibleControls(TrimSpaces(o.name)),
                      system = VisibleControls(TrimSpaces(o.systemDatabaseId));
    if (system.empty()) return id + " (System Database: " + name + ")";
    return id + " (Company Database: " + name + ", System Database: " + system + ")";
}

void WriteAccpacPart(App& app, Step& step) {
    bool stop = false;
    step([&] {
        if (app.setting(Setting::DisableACCPAC) == "1") {
            warning(app, "ACCPAC checking disabled");
            stop = true;
        }
    });
    if (stop) return;
    step([&] {
        if (app.accpac.signOnResult == 0 || !app.accpac.session) {
            warning(app, "ACCPAC is not installed or there was no active company");
            stop = true;
        }
    });
    if (stop) return;
    WriteAccpacDetails(app, step);
    WriteAccpacModules(app, step);
    WriteAccpacLicences(app, step);
    WriteAccpacOrganisations(app, step);
}

void WriteAccpacDetails(App& app, Step& step) {
    auto& log = app.run.log;
    auto& s = *app.accpac.session;
    bool open = false;
    step([&] { app.ui.setStatus("Getting ACCPAC Details ..."); });
    step([&] { open = s.isOpen(); });
    if (!open) return;
    step([&] { Banner(app.run.log, "ACCPAC Details"); });
    // Each value is a statement of its own, so an Ignore leaves one row empty rather than the section out.
    bool remote = false;
    std::string server, name, id, user, date, version, programs, shared;
    step([&] { remote = s.remoteConnection(); });
    step([&] { server = s.serverName(); });
    step([&] { name = s.companyName(); });
    step([&] { id = s.companyId(); });
    step([&] { user = s.user(); });
    step([&] {
        const platform::LocalTime t = s.sessionDate();
        const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0;
        date = midnight ? app.platform.locale.formatDate(t) : app.platform.locale.formatDateTime(t);
    });
    step([&] { version = s.version(); });
    step([&] { programs = s.programsPath(); });
    step([&] { shared = s.sharedDataPath(); });
    step([&] {
        std::string rows = Row("Company Name", 2, name) + Row("Company ID", 3, id) + Row("User", 4, user) +
                           Row("Session Date", 3, date) + Row("Version", 3, version) +
                           Row("Product Series", 2, app.accpac.productSeriesName) +
                           Row("Database Series", 2, app.accpac.databaseSeriesName) +
                           Row("Programs Path", 2, programs) + Row("Shared Data Path", 2, shared) +
                           Row("Remote Connection", 2, remote ? "Yes" : "No");
        if (remote) rows += Row("Server Name", 3, server);
        log.append(rows);
        auto& personal = app.run.personal;
        personal.insert(personal.end(), {{PersonalKind::CompanyName, name},
                                         {PersonalKind::CompanyId, id},
                                         {PersonalKind::AccpacUser, user}});
        if (remote) personal.push_back({PersonalKind::Server, server});
        // The server of a shared folder (\\FILES01\ACCPAC) names the company's network too.
        for (const std::string& path : {programs, shared})
            if (path.starts_with("\\\\") || path.starts_with("//"))
                personal.push_back({PersonalKind::Server, path.substr(2, path.find_first_of("\\/", 2) - 2)});
        log.setIndent(0);
    });
}

void WriteAccpacModules(App& app, Step& step) {
    const auto& keys = app.accpac.moduleKeys;
    step([&] { app.ui.setStatus("Getting ACCPAC Modules ..."); });
    step([&] {
        Banner(app.run.log, counted("ACCPAC Modules in Active Company", static_cast<long long>(keys.size())));
    });
    step([&] {
        app.run.log.append(NumberedRows(keys, app.accpac.catalogue));
        app.run.log.setIndent(0);
    });
}

void WriteAccpacLicences(App& app, Step& step) {
    const auto& codes = app.accpac.licences;
    step([&] { app.ui.setStatus("Getting ACCPAC Licenses ..."); });
    step([&] { Banner(app.run.log, counted("ACCPAC Licenses", static_cast<long long>(codes.size()))); });
    step([&] {
        app.run.log.append(NumberedRows(codes, app.accpac.catalogue));
        app.run.log.setIndent(0);
    });
}

void WriteAccpacOrganisations(App& app, Step& step) {
    std::unique_ptr<platform::AccpacOrganisations> organisations;
    int32_t count = 0;
    step([&] {
        organisations = app.accpac.session->organisations();
        count = platform::CheckedListCount(organisations->count(), "the count of Organisations");
    });
    step([&] { app.ui.setStatus("Getting ACCPAC Organisations ..."); });
    step([&] { Banner(app.run.log, counted("ACCPAC Organisations", count)); });
    for (int32_t i = 0; i < count; ++i) {
        step([&] {
            const platform::AccpacOrganisation o = organisations->item(i);
            app.run.log.append(std::to_string(i + 1) + ".\t" + OrganisationRowText(o) + "\r\n");
            app.run.personal.insert(app.run.personal.end(),
                                    {{PersonalKind::CompanyId, TrimSpaces(o.id)},
                                     {PersonalKind::CompanyName, TrimSpaces(o.name)},
                                     {PersonalKind::CompanyId, TrimSpaces(o.systemDatabaseId)}});
        });
    }
    step([&] { app.run.log.setIndent(0); });
}

}  // namespace nimbrel
