// Fuzz target of the .bmpFont reader: any bytes as the description text, then the font's
// answers for every glyph id the text could name stay within the records it read.
#include "text/fonts/BmpFont.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZoText::BmpFont font;
    font.ReadDescription(std::string_view(reinterpret_cast<const char*>(data), size));
    ZoText::FontDescription description;
    if (font.GetDescription(&description) && description.mFamily[31] != 0)
        std::abort();
    for (uint32_t glyph = 0; glyph < 0x200; ++glyph) {
        ZoText::GlyphImage* image = nullptr;
        if (font.LockGlyph(&image, uint16_t(glyph), 0, 0, 0))
            std::abort(); // nothing was decoded, so no image can be handed out
        ZoText::BmpFont::TexCoords coords;
        font.GetGlyphTexCoords(uint16_t(glyph), &coords);
        float kerning[2];
        font.GetKerning(uint16_t(glyph), uint16_t(glyph + 1), kerning, int32_t(glyph), 0);
    }
    const char16_t text[4] = {u'A', 0x00E9, 0x200B, 0x4E2D};
    uint16_t ids[4];
    if (font.GetGlyphIds(text, 4, ids, false, 2, true) != 4)
        std::abort();
    return 0;
}
