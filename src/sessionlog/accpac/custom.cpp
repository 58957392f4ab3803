#include "sessionlog/accpac/custom.h"

#include "core/app.h"
#include "core/module_catalogue.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel::modCustom {

namespace {
constexpr int32_t kSubscriptOutOfRange = 9;
constexpr int32_t kObjectNotSet = 91;
constexpr const char* kCatalogueName = "modules.dat";

// A line as the message shows it: cut short, so that a binary file gives a readable message.
std::string shown(const std::string& line) {
    constexpr size_t kMax = 60;
    return line.size() <= kMax ? line : line.substr(0, kMax) + "...";
}
}  // namespace

std::vector<std::string> CollectModuleKeys(platform::AccpacApplications& applications, Step& step) {
    std::vector<std::string> keys;
    int32_t count = 0;
    step([&] { count = applications.count(); });
    for (int32_t i = 0; i < count; ++i) {
        step([&] {
            const platform::AccpacApplication entry = applications.item(i);
            if (entry.sequence == "00" && !entry.id.empty()) keys.push_back(entry.id);
        });
    }
    return keys;
}

std::string LicenceExtension(int32_t productSeries) { return productSeries == 4 ? "pls" : "lic"; }

std::vector<std::string> LicenceCodes(const std::vector<platform::FileInfo>& files,
                                      std::string_view extension) {
    const std::string suffix = "." + LowerAscii(std::string(extension));
    std::vector<std::string> codes;
    for (const auto& f : files) {
        if (f.isDirectory || f.name.size() < suffix.size()) continue;
        if (LowerAscii(f.name.substr(f.name.size() - suffix.size())) != suffix) continue;
        // A one-character name gives that character and the dot after it.
        codes.push_back(f.name.substr(0, 2));
    }
    return codes;
}

void LoadCatalogue(std::string_view text, const std::string& path, ModuleCatalogue& catalogue, Step& step) {
    const std::string utf8 = TextAsUtf8(text);
    for (auto& line : ParseCatalogue(utf8)) {
        step([&] {
            if (!line.row)
                platform::raise(kSubscriptOutOfRange, "Subscript out of range: line " +
                                                          std::to_string(line.number) + " of " + path +
                                                          " has no comma (\"" + shown(line.text) + "\")");
            catalogue.add(std::move(*line.row));
        });
    }
}

void GetModules(App& app) {
    Procedure proc{app, "modCustom.GetModules"};
    proc.run([&](Step& step) {
        auto& a = app.accpac;
        step([&] { a.moduleKeys.clear(); });
        std::unique_ptr<platform::AccpacApplications> applications;
        step([&] {
            if (!a.companyLink)
                platform::raise(kObjectNotSet, "Object variable or With block variable not set");
            applications = a.companyLink->activeApplications();
        });
        if (applications) a.moduleKeys = CollectModuleKeys(*applications, step);
        step([&] { CreateModulesRecordSet(app); });
        step([&] { ReadCSVFile(app, kCatalogueName); });
    });
}

void CreateModulesRecordSet(App& app) {
    Procedure proc{app, "modCustom.CreateModulesRecordSet"};
    proc.run([&](Step& step) { step([&] { app.accpac.catalogue.create(); }); });
}

void ReadCSVFile(App& app, const std::string& name) {
    Procedure proc{app, "modCustom.ReadCSVFile"};
    proc.run([&](Step& step) {
        const std::string path = app.join(app.platform.system.programFolder(), name);
        const auto attributes = app.platform.fs.attributes(path);
        if (!attributes || (*attributes & platform::attr::kDirectory)) return;
        std::string text;
        bool read = false;
        step([&] {
            text = app.platform.fs.readFile(path);
            read = true;
        });
        if (!read || name != kCatalogueName) return;
        auto& catalogue = app.accpac.catalogue;
        if (!catalogue.exists()) catalogue.create();
        catalogue.clear();
        LoadCatalogue(text, path, catalogue, step);
    });
}

void GetLicenses(App& app) {
    Procedure proc{app, "modCustom.GetLicenses"};
    proc.run([&](Step& step) {
        auto& a = app.accpac;
        std::string extension = "lic";
        step([&] {
            if (!a.session) platform::raise(kObjectNotSet, "Object variable or With block variable not set");
            extension = LicenceExtension(a.session->productSeries());
        });
        step([&] { a.licences.clear(); });
        std::string folder;
        step([&] {
            if (a.session) folder = a.session->programsPath();
        });
        // A programs folder that is missing or cannot be listed has no licence files to show.
        std::vector<platform::FileInfo> files;
        quietly([&] {
            if (!folder.empty()) files = app.platform.fs.list(folder);
        });
        step([&] { a.licences = LicenceCodes(files, extension); });
        step([&] { ReadCSVFile(app, kCatalogueName); });
    });
}

}  // namespace nimbrel::modCustom
