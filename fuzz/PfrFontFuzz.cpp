// Fuzz target of PFR fonts: any bytes opened as logical fonts 0 and 1; every glyph built with
// and without the stem hinter, every code mapped, every strike glyph decoded at its own size
// and the glyphs rendered through the scaler (strike or outline). Only the engine's public
// entries are called: after a failure the context is gone and the target ends.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/PfrFont.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

using namespace ZoText;

namespace {

void Exercise(const uint8_t* data, size_t size, int32_t index)
{
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    if (!mem)
        return;
    FontStream* stream = FontStream_NewMemory(mem, data, uint32_t(size), &error);
    FontObject* font = FontObject_Open(mem, kFontKindPfr, index, stream, nullptr, nullptr, &error);
    if (!font)
        return;
    for (uint32_t c = 0; c < 0x200; ++c) {
        FontObject_CharToGlyph(font, uint16_t(c), &error);
        if (error)
            return;
    }
    const int32_t count = font->glyphCount < 0x800 ? font->glyphCount : 0x800;
    for (int32_t g = -1; g <= count; ++g)
        for (uint8_t hinting = 0; hinting < 2; ++hinting) {
            int16_t advance = 0;
            FontVerticalOut vertical{};
            GlyphRecord* glyph = FontObject_GetGlyph(font, g, hinting, &advance, &vertical, &error);
            if (error)
                return;
            Glyph_Release(glyph);
        }
    char* name = nullptr;
    uint16_t* wide = nullptr;
    FontObject_GetNameString(font, 1033, 4, &name, &wide, &error);
    if (error)
        return;
    FontMemory_Free(mem, name);
    GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
    if (error)
        return;
    const PfrFont* pfr = font->pfr;
    const bool render = font->unitsPerEm >= 500;
    for (int32_t s = 0; s < pfr->strikeCount && s < 4; ++s) {
        const int32_t x = pfr->strikes[s].ppemX, y = pfr->strikes[s].ppemY;
        if (x < 1 || y < 1 || x > 64 || y > 64)
            continue;
        const int32_t matrix[4] = {x << 16, 0, 0, y << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        if (error)
            return;
        for (int32_t g = 0; g < count && g < 64 && render; ++g)
            for (uint8_t level : {uint8_t(0), uint8_t(4)}) {
                GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, level, uint16_t(kRenderDefault), &error);
                if (error)
                    return;
            }
    }
    GlyphScaler_Delete(scaler, &error);
    if (error)
        return;
    FontObject_Delete(font, &error);
    if (error)
        return;
    FontStream_Release(stream, nullptr);
    FontMemory_Destroy(mem);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    if (size > 0x40000)
        return 0;
    Exercise(data, size, 0);
    Exercise(data, size, 1);
    return 0;
}
