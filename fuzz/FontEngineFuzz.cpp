// Fuzz target of the font engine: any bytes through the kind detection, the open of every kind,
// every table the open reads, character-map look-ups of Latin-1 and of the codes the input's
// words give, the first 1,024 glyphs by index and the name strings. It calls only the engine's
// public entries, so nothing of the engine's error exit may escape them; after a failure the
// context is gone and the target starts again.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/SfntTables.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ZoText;

namespace {

// The character codes looked up: Latin-1, the last code, and every 16-bit word of the input
// (the bounds of a character map's segments and ranges are among them), at most kMaxCodes in
// all; looking up all 65,536 codes of each font made a run cost tens of milliseconds.
constexpr size_t kMaxCodes = 4096;
// The glyphs asked for by index, from -1.
constexpr int32_t kMaxGlyphs = 0x400;

std::vector<uint16_t> CodesOf(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> codes;
    for (uint32_t c = 0; c < 0x100; ++c)
        codes.push_back(uint16_t(c));
    codes.push_back(0xFFFF);
    for (size_t i = 0; i + 1 < size && codes.size() < kMaxCodes; i += 2)
        codes.push_back(uint16_t(data[i] << 8 | data[i + 1]));
    return codes;
}

// Everything the font answers; false once a failure took the context.
bool Exercise(FontObject* font, FontMemory* mem, const std::vector<uint16_t>& codes)
{
    int error = 0;
    for (uint16_t c : codes) {
        FontObject_CharToGlyph(font, c, &error);
        if (error)
            return false;
    }
    const int32_t count = font->glyphCount < kMaxGlyphs ? font->glyphCount : kMaxGlyphs;
    for (int32_t g = -1; g <= count; ++g) {
        int16_t advance = 0;
        FontVerticalOut vertical{};
        GlyphRecord* glyph = FontObject_GetGlyph(font, g, uint8_t(g & 1), &advance, &vertical, &error);
        if (error)
            return false;
        if (!glyph || (glyph->pointCount > 0 && glyph->pointsAllocated < glyph->pointCount))
            std::abort();
        Glyph_Release(glyph);
        FontObject_GetAdvanceWidth(font, uint16_t(g));
        int16_t dx = 0, dy = 0;
        FontObject_GetKerning(font, int16_t(g), int16_t(g + 1), &dx, &dy);
    }
    FontLineMetrics horizontal, vertical;
    FontObject_GetLineMetrics(font, &horizontal, &vertical);
    const int16_t pairs[][2] = {{3, 1}, {1, 0}, {0, 3}};
    for (const auto& pair : pairs) {
        font->mapPlatform = pair[0];
        font->mapEncoding = pair[1];
        for (int16_t id = 0; id < 8; ++id) {
            char* text8 = nullptr;
            uint16_t* text16 = nullptr;
            FontObject_GetNameString(font, pair[0] == 3 ? 1033 : 0, id, &text8, &text16, &error);
            if (error)
                return false;
            FontMemory_Free(mem, text8);
            FontMemory_Free(mem, text16);
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    if (size > 0x100000)
        return 0;
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    if (!mem)
        return 0;
    FontStream* stream = FontStream_NewMemory(mem, data, uint32_t(size), &error);
    if (error)
        return 0;
    const int32_t kind = FontObject_DetectKind(stream, &error);
    if (error)
        return 0; // the context went with the failure
    // The detected kind, then the sfnt kinds whatever the detection said. The kinds with a
    // reader (sfnt, Type 1, PFR, bare CFF) take the context when they fail; any other gives
    // 10025 and keeps it.
    const std::vector<uint16_t> codes = CodesOf(data, size);
    const int16_t kinds[] = {int16_t(kind), kFontKindTrueType, kFontKindOpenType};
    for (int16_t k : kinds) {
        const bool opens = k == kFontKindTrueType || k == kFontKindTrueTypeAlt || k == kFontKindOpenType ||
                           k == kFontKindType1 || k == kFontKindBareCff || k == kFontKindPfr;
        FontObject* font = FontObject_Open(mem, k, 0, stream, nullptr, nullptr, &error);
        if (!font) {
            if (opens)
                return 0; // the context went with the failure
            if (error != kFontErrorBadData || mem->state != kFontMemorySound)
                std::abort();
            continue;
        }
        const bool collection = font->collection != nullptr;
        if (!Exercise(font, mem, codes))
            return 0;
        FontObject_Delete(font, &error);
        if (error)
            return 0;
        if (collection) {
            FontObject* second = FontObject_Open(mem, k, 1, stream, nullptr, nullptr, &error);
            if (!second)
                return 0;
            FontObject_Delete(second, &error);
            if (error)
                return 0;
        }
    }
    FontStream_Release(stream, nullptr);
    FontMemory_Destroy(mem);
    return 0;
}
