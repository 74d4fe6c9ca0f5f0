// Fuzz target of the .polygonFont reader: any bytes as the font text with its binary lines;
// every mesh read keeps its indices within its vertices.
#include "text/fonts/PolygonFont.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZoText::PolygonFont font;
    if (!font.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    for (uint32_t glyph = 0; glyph <= 0xFFFF; glyph += glyph < 0x400 ? 1 : 0x3F) {
        const ZoText::PolygonGlyph* mesh = font.GetGlyphMesh(uint16_t(glyph));
        if (!mesh)
            continue;
        for (uint16_t index : mesh->mIndices)
            if (index >= mesh->mVertices.size())
                std::abort();
        ZoText::GlyphImage* image = nullptr;
        if (!font.LockGlyph(&image, uint16_t(glyph), 0, 0, 0) || image->mFormat != 0)
            std::abort();
    }
    return 0;
}
