#pragma once
// The registry readers. Their failures are normal (a key that is not there): they never fail, and give
// empty text, an empty value or false instead.
#include <string>

#include "platform/registry.h"

namespace nimbrel {
class App;
namespace modFunctions {
// A value as text: numbers in decimal, lists joined with spaces.
std::string RegReadString(App& app, const std::string& fullPath);
platform::RegistryValue RegReadValue(App& app, const std::string& keyPath, const std::string& valueName);
bool RegKeyExists(App& app, platform::RootKey root, const std::string& subkey);
}  // namespace modFunctions
}  // namespace nimbrel
