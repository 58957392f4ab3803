#include "diagnostics/file_helpers.h"

#include <algorithm>
#include <cctype>

#include "core/app.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel::modErrorHandler {

std::string AddSlash(App& app, const std::string& path) {
    Trace trace{app, "modErrorHandler.AddSlash"};
    const auto last = path.rfind(app.sep());
    const size_t position = last == std::string::npos ? 0 : last + 1;  // 1-based, 0 when absent
    return position != path.size() ? path + app.sep() : path;
}

bool CreateFolder(App& app, const std::string& path) {
    Trace trace{app, "modErrorHandler.CreateFolder"};
    return app.platform.fs.makeSureDirectoryPathExists(AddSlash(app, path));
}

bool DirectoryExists(App& app, const std::string& path) {
    Trace trace{app, "modErrorHandler.DirectoryExists"};
    return FileExists(app, AddSlash(app, path));
}

bool IsDirectory(App& app, const std::string& path) {
    Trace trace{app, "modErrorHandler.IsDirectory"};
    auto a = app.platform.fs.attributes(path);
    return a && (*a & platform::attr::kDirectory);
}

std::string GetFileTitle(App& app, const std::string& path) {
    Trace trace{app, "modErrorHandler.GetFileTitle"};
    const auto last = path.rfind(app.sep());
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string StripTerminator(App& app, const std::string& text) {
    Trace trace{app, "modErrorHandler.StripTerminator"};
    return text.substr(0, text.find('\0'));
}

bool FileExists(App& app, const std::string& pathIn) {
    Procedure proc{app, "modErrorHandler.FileExists"};
    return proc.run<bool>([&](Step& step) {
        std::string path = pathIn;
        const std::string trimmed = TrimSpaces(path);
        if (path.empty() || trimmed == "." || trimmed == "..") return false;
        if (IsDirectory(app, path)) path = AddSlash(app, path) + "*.*";
        if (path.find('.') == std::string::npos) return false;

        const std::string title = GetFileTitle(app, path);
        const auto dot1 = title.find('.');
        const std::string namePiece = title.substr(0, dot1);
        std::string extPiece;
        if (dot1 != std::string::npos) {
            const auto dot2 = title.find('.', dot1 + 1);
            extPiece =
                title.substr(dot1 + 1, dot2 == std::string::npos ? std::string::npos : dot2 - dot1 - 1);
        }

        // Any wildcard in the title means the search itself does the matching: "nb*.log" must find
        // "NB-20240105-134501.log" just as "*.log" does. Then the first match answers, and the search
        // stops there: a folder of thousands of logs costs no more than an empty one.
        if (namePiece == "*" || extPiece == "*" || title.find_first_of("*?") != std::string::npos) {
            bool any = false;
            step([&] { any = app.platform.fs.findFirst(path).has_value(); });
            return any;
        }
        std::vector<platform::FoundEntry> matches;
        step([&] { matches = app.platform.fs.find(path); });
        if (matches.empty()) return false;

        const std::string wanted = LowerAscii(title);
        for (const auto& m : matches) {
            if (m.attributes & platform::attr::kNormal) continue;
            if (LowerAscii(StripTerminator(app, m.name)) == wanted) return true;
        }
        return false;
    });
}

}  // namespace nimbrel::modErrorHandler
