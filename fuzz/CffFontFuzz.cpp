// Fuzz target of bare CFF fonts: any bytes opened as a CFF font (faces 0 and 1); every glyph
// built and rendered at one size, every code mapped, the name read. Only the engine's public
// entries are called: after a failure the context is gone and the target ends.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"

#include <cstdint>
#include <cstdlib>

using namespace ZoText;

namespace {

void Exercise(const uint8_t* data, size_t size, int32_t face)
{
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    if (!mem)
        return;
    FontStream* stream = FontStream_NewMemory(mem, data, uint32_t(size), &error);
    FontObject* font = FontObject_Open(mem, kFontKindBareCff, face, stream, nullptr, nullptr, &error);
    if (!font)
        return;
    for (uint32_t c = 0; c < 0x110; ++c) {
        FontObject_CharToGlyph(font, uint16_t(c), &error);
        if (error)
            return;
    }
    const int32_t count = font->glyphCount < 0x800 ? font->glyphCount : 0x800;
    for (int32_t g = -1; g <= count; ++g) {
        int16_t advance = 0;
        FontVerticalOut vertical{};
        GlyphRecord* glyph = FontObject_GetGlyph(font, g, 0, &advance, &vertical, &error);
        if (error)
            return;
        Glyph_Release(glyph);
    }
    char* text8 = nullptr;
    uint16_t* text16 = nullptr;
    FontObject_GetNameString(font, 1033, 4, &text8, &text16, &error);
    if (error)
        return;
    FontMemory_Free(mem, text8);
    GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
    if (error)
        return;
    const int32_t matrix[4] = {10 << 16, 0, 0, 10 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
    if (error)
        return;
    // A usual em only: 16-bit coordinates on a tiny em would ask for a huge image.
    for (int32_t g = 0; g < count && g < 64 && font->unitsPerEm >= 500; ++g) {
        GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, 4, uint16_t(kRenderDefault), &error);
        if (error)
            return;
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
