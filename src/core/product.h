#pragma once
// The product's facts, from the version resource the build generates.
#include <string>

namespace nimbrel {

struct Product {
    static std::string productName();
    static std::string fileDescription();
    static std::string copyright();
    static std::string fullVersion();  // major.minor.0.revision
    // Starts the name of every file the program saves in its Logs folder.
    static constexpr const char* kProductCode = "NB";
};

}  // namespace nimbrel
