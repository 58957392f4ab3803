#include "core/registry_readers.h"

#include <vector>

#include "core/app.h"
#include "core/procedure.h"
#include "platform/platform.h"

namespace nimbrel::modFunctions {

std::string RegReadString(App& app, const std::string& fullPath) {
    std::string text;
    quietly([&] {
        const auto v = app.platform.registry.read(fullPath);
        if (auto s = std::get_if<std::string>(&v)) {
            text = *s;
        } else if (auto n = std::get_if<int64_t>(&v)) {
            text = std::to_string(*n);
        } else if (auto l = std::get_if<std::vector<std::string>>(&v)) {
            for (const auto& x : *l) text += (text.empty() ? "" : " ") + x;
        }
    });
    return text;
}

platform::RegistryValue RegReadValue(App& app, const std::string& keyPath, const std::string& valueName) {
    platform::RegistryValue value;
    quietly([&] { value = app.platform.registry.read(keyPath + "\\" + valueName); });
    return value;
}

bool RegKeyExists(App& app, platform::RootKey root, const std::string& subkey) {
    bool exists = false;
    quietly([&] { exists = app.platform.registry.keyExists(root, subkey); });
    return exists;
}

}  // namespace nimbrel::modFunctions
