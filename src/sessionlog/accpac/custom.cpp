#include "sessionlog/accpac/custom.h"

#include <cstdint>
#include <optional>
#include <unordered_set>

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
// The catalogue is read in pieces of this size: the memory a read costs is this and one line.
constexpr size_t kReadPieceBytes = 64 * 1024;

// A line as the message shows it: cut short, so that a binary file gives a readable message.
std::string shown(const std::string& line) {
    constexpr size_t kMax = 60;
    return line.size() <= kMax ? line : line.substr(0, kMax) + "...";
}
}  // namespace

std::vector<std::string> CollectModuleKeys(platform::AccpacApplications& applications, Step& step) {
    std::vector<std::string> keys;
    int32_t count = 0;
    step(
        [&] { count = platform::CheckedListCount(applications.count(), "the count of ActiveApplications"); });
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

CatalogueRead LoadCatalogue(platform::InputFile& reader, ModuleCatalogue& catalogue,
                            const std::function<bool(const std::string&)>& wanted) {
    CatalogueRead read;
    std::unordered_set<std::string> loaded;  // the first row of a key wins: later ones are never kept
    CatalogueLineSplitter splitter;
    auto onLine = [&](size_t number, std::string_view text, bool tooLong) {
        read.lines = number;
        const std::string utf8 = TextAsUtf8(text);
        std::optional<CatalogueRow> row;
        if (!tooLong) row = SplitCatalogueLine(utf8);
        if (!row) {
            if (read.bad++ == 0) {
                read.firstBad = number;
                read.firstBadText = utf8;
                read.firstBadTooLong = tooLong;
                read.rowsBeforeFirstBad = catalogue.size();
            }
            return;
        }
        std::string key = ModuleCatalogue::OrderKey(row->key);
        if (wanted && !wanted(key)) return;
        if (!loaded.insert(std::move(key)).second) return;
        catalogue.add(std::move(*row));
    };
    std::string buffer(kReadPieceBytes, '\0');
    for (;;) {
        const size_t got = reader.read(buffer.data(), buffer.size());
        if (got == 0) break;
        splitter.feed(std::string_view(buffer.data(), got), onLine);
    }
    return read;
}

std::string BadCatalogueText(const CatalogueRead& read, const std::string& path) {
    std::string text =
        "Subscript out of range: line " + std::to_string(read.firstBad) + " of " + path +
        (read.firstBadTooLong ? " is longer than " + std::to_string(kMaxCatalogueLineBytes) + " characters"
                              : std::string(" has no comma")) +
        " (\"" + shown(read.firstBadText) + "\")";
    if (read.bad > 1)
        text += "; " + std::to_string(read.bad) + " of its " + std::to_string(read.lines) +
                " lines are not Key,Description lines";
    return text;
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
        if (name == kCatalogueName) app.run.catalogueRead = true;
        const auto attributes = app.platform.fs.attributes(path);
        if (!attributes || (*attributes & platform::attr::kDirectory)) return;
        if (name != kCatalogueName) {
            // Only the catalogue's rows are taken; another file is opened and left.
            step([&] { app.platform.fs.openForReading(path); });
            return;
        }
        // Only the rows this program session can look up are kept: the company's module keys, and
        // every key of a licence code's two characters.
        std::unordered_set<std::string> moduleKeys;
        for (const auto& k : app.accpac.moduleKeys) moduleKeys.insert(ModuleCatalogue::OrderKey(k));
        const auto wanted = [&](const std::string& key) {
            return key.size() <= 2 || moduleKeys.count(key) > 0;
        };
        auto& catalogue = app.accpac.catalogue;
        if (!catalogue.exists()) catalogue.create();
        // One statement for the whole file, reported once however many lines are bad: Retry reads it
        // again, Ignore keeps the good rows, Abort keeps only those before the first bad line.
        size_t keep = SIZE_MAX;
        struct KeepBeforeBad {
            ModuleCatalogue& catalogue;
            size_t& keep;
            bool done = false;
            ~KeepBeforeBad() {
                if (!done && keep != SIZE_MAX) catalogue.truncate(keep);
            }
        } guard{catalogue, keep};
        step([&] {
            catalogue.clear();
            keep = SIZE_MAX;
            const auto reader = app.platform.fs.openForReading(path);
            const CatalogueRead read = LoadCatalogue(*reader, catalogue, wanted);
            if (read.bad == 0) return;
            keep = read.rowsBeforeFirstBad;
            platform::raise(kSubscriptOutOfRange, BadCatalogueText(read, path));
        });
        guard.done = true;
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
        // A programs folder that is missing or cannot be listed is reported; the section then lists none.
        // An empty path names no folder at all: nothing to list, nothing to report.
        std::vector<platform::FileInfo> files;
        step([&] {
            if (!folder.empty()) files = app.platform.fs.list(folder);
        });
        step([&] { a.licences = LicenceCodes(files, extension); });
        // Once a run: the modules step has normally read it already.
        step([&] {
            if (!app.run.catalogueRead) ReadCSVFile(app, kCatalogueName);
        });
    });
}

}  // namespace nimbrel::modCustom
