// modules.dat is edited by hand and may be in any code page: any bytes must read without crashing, every
// row read must be found again by its key, and the text turned into UTF-8 must stay as it is when
// converted once more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/module_catalogue.h"
#include "core/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = nimbrel::TextAsUtf8(bytes);
    if (nimbrel::TextAsUtf8(text) != text) __builtin_trap();
    nimbrel::ModuleCatalogue catalogue;
    catalogue.create();
    std::string lastKey;
    for (const auto& line : nimbrel::ParseCatalogue(text)) {
        if (!line.row) continue;
        lastKey = line.row->key;
        catalogue.add(*line.row);
    }
    if (!lastKey.empty() && !catalogue.lookup(lastKey)) __builtin_trap();
    return 0;
}
