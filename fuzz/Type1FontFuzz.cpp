// Fuzz target of Type 1 fonts: any bytes as Type 1 text, the part from "StartFontMetrics" on
// (when there is one) as its AFM second stream. Every glyph is built with and without the stem
// hinter and rendered fitted at two small sizes, every code mapped, the names read and the kerning
// pairs looked up. Only the engine's public entries are called: after a failure the context is
// gone and the target ends.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/Kerning.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace ZoText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    if (size > 0x40000)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find("StartFontMetrics");
    if (split == std::string_view::npos)
        split = size;
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    if (!mem)
        return 0;
    FontStream* stream = FontStream_NewMemory(mem, data, uint32_t(split), &error);
    FontStream* afm = split < size ? FontStream_NewMemory(mem, data + split, uint32_t(size - split), &error) : nullptr;
    FontObject* font = FontObject_Open(mem, kFontKindType1, 0, stream, afm, nullptr, &error);
    if (!font)
        return 0; // the reader's failure took the context
    for (uint32_t c = 0; c < 0x200; ++c) {
        FontObject_CharToGlyph(font, uint16_t(c), &error);
        if (error)
            return 0;
    }
    const int32_t count = font->glyphCount < 0x800 ? font->glyphCount : 0x800;
    for (int32_t g = -1; g <= count; ++g) {
        for (uint8_t hinting = 0; hinting < 2; ++hinting) {
            int16_t advance = 0;
            FontVerticalOut vertical{};
            GlyphRecord* glyph = FontObject_GetGlyph(font, g, hinting, &advance, &vertical, &error);
            if (error)
                return 0;
            Glyph_Release(glyph);
        }
        if (font->kerning && font->kerning->subtables[0].data)
            Kerning_Find(font->kerning->subtables[0].data, int16_t(g), int16_t(g + 1));
    }
    for (int16_t id : {1, 4}) {
        char* text8 = nullptr;
        uint16_t* text16 = nullptr;
        FontObject_GetNameString(font, 1033, id, &text8, &text16, &error);
        if (error)
            return 0;
        FontMemory_Free(mem, text8);
        FontMemory_Free(mem, text16);
    }
    GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
    if (error)
        return 0;
    // Small sizes of a usual em only: a glyph of 16-bit coordinates on a tiny em would ask the
    // scan converter for an image of hundreds of megabytes.
    const bool render = font->unitsPerEm >= 500;
    for (const int32_t pixels : {8, 13}) {
        if (!render)
            break;
        const int32_t matrix[4] = {pixels << 16, 0, 0, pixels << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        if (error)
            return 0;
        for (int32_t g = 0; g < count && g < 64; ++g) {
            GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, 4, uint16_t(kRenderDefault), &error);
            if (error)
                return 0;
        }
    }
    GlyphScaler_Delete(scaler, &error);
    if (error)
        return 0;
    FontObject_Delete(font, &error);
    if (error)
        return 0;
    FontStream_Release(stream, nullptr);
    FontStream_Release(afm, nullptr);
    FontMemory_Destroy(mem);
    return 0;
}
