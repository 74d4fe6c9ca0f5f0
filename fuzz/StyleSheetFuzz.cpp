// Fuzz target of the style-sheet parser: any bytes as a sheet; parsing ends, every error code
// is one of the sheet's, and every name the sheet kept maps to a stored style.
#include "text/layout/StyleManager.h"
#include "text/layout/StyleSheetParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZoText::StyleManager manager;
    const char* text = reinterpret_cast<const char*>(data);
    ZoText::StyleSheetParser parser(&manager, text, text + size);
    parser.mErrorCallback = [](uint32_t code, uint32_t, void*) {
        if (code < ZoText::kStyleErrorInvalidCharacter || code > ZoText::kStyleErrorBadDeclaration)
            std::abort();
    };
    parser.mAtRuleCallback = [](uint32_t count, const char16_t* const* words, void*) {
        if (count > 16)
            std::abort();
        for (uint32_t i = 0; i < count; ++i)
            if (!words[i])
                std::abort();
    };
    parser.Parse();
    for (const auto& [name, id] : parser.mStyleIds)
        if (!manager.GetStyle(id, nullptr))
            std::abort();
    return 0;
}
