#include "core/product.h"

#include "version.h"

namespace nimbrel {

std::string Product::productName() { return version::kProductName; }
std::string Product::fileDescription() { return version::kFileDescription; }
std::string Product::copyright() { return version::kCopyright; }
std::string Product::fullVersion() {
    return std::to_string(version::kMajor) + "." + std::to_string(version::kMinor) + ".0." +
           std::to_string(version::kRevision);
}

}  // namespace nimbrel
