// Fuzz target: parsing and rendering of locale format templates, and number formatting with a
// settings template. The input is read as 16-bit text.
#include "Core/AxlKernel/text/FormatTemplate.h"
#include "Core/AxlKernel/text/NumberFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    text = text.c_str(); // up to the first zero character

    Zo::StdC::FormatTemplateField fields[8];
    int32_t count = 8;
    const char16_t* rest = nullptr;
    const bool parsed = Zo::StdC::ParseFormatTemplate16(text.c_str(), fields, &count, &rest);
    if (count < 0 || count > 8)
        std::abort();
    if (rest && (rest < text.c_str() || rest > text.c_str() + text.size()))
        std::abort();
    if (parsed) {
        for (int32_t i = 0; i < count; ++i)
            fields[i].mValue = u"-12345";
        char16_t buffer[64];
        Zo::StdC::FormatCursor cursor{text.c_str(), int32_t(text.size())};
        const int32_t length = Zo::StdC::RenderFormatTemplate16(buffer, 64, cursor, fields, count);
        if (length < 0 || buffer[63] != 0)
            std::abort();
    }
    char16_t buffer[32];
    Zo::StdC::FormatNumber16(-1234.5678, buffer, 32, text.c_str());
    Zo::StdC::FormatCurrencyValue16(99.5, buffer, 32, text.c_str(), text.c_str());
    return 0;
}
