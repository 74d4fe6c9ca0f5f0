// The data folder's font table: lines of a font file name and the path that stands in for it.

#include "graphics/core/text/TextSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [file, path] : ParseFontTable(text))
        if (file.empty() || path.empty() || file.find_first_of(" \t#\n") != std::string::npos)
            __builtin_trap();
    return 0;
}
