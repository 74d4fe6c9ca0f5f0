#include "text/engine/GlyphRecord.h"

#include "text/engine/FontMemory.h"

#include <cstring>

namespace ZoText {

GlyphRecord* Glyph_NewEmpty(FontMemory* mem, int16_t /*lsb*/, int16_t advanceWidth, int16_t tsb, int16_t advanceHeight)
{
    auto* glyph = static_cast<GlyphRecord*>(FontMemory_GetScratch(mem, sizeof(GlyphRecord), kScratchGlyph));
    std::memset(glyph, 0, sizeof(GlyphRecord));
    glyph->memory = mem;
    glyph->curveOrder = 2;
    Glyph_AllocatePoints(glyph, 0);
    glyph->fontX[1] = advanceWidth;
    glyph->fontY[2] = tsb;
    glyph->fontY[3] = int16_t(tsb - advanceHeight);
    return glyph;
}

void Glyph_AllocatePoints(GlyphRecord* glyph, int32_t n)
{
    const uint32_t total = uint32_t(n + kGlyphPhantomPoints);
    auto* block = static_cast<uint8_t*>(FontMemory_GetScratch(glyph->memory, total * 13, kScratchPoints));
    std::memset(block, 0, size_t(total) * 13);
    glyph->pointBlock = block;
    glyph->x = reinterpret_cast<int32_t*>(block);
    glyph->y = reinterpret_cast<int32_t*>(block + 4 * total);
    glyph->fontX = reinterpret_cast<int16_t*>(block + 8 * total);
    glyph->fontY = reinterpret_cast<int16_t*>(block + 10 * total);
    glyph->onCurve = block + 12 * total;
    glyph->pointsAllocated = n;
}

void Glyph_Release(GlyphRecord* glyph)
{
    if (!glyph)
        return;
    FontMemory* mem = glyph->memory;
    if (glyph->pointBlock)
        FontMemory_ReleaseScratch(mem, glyph->pointBlock, kScratchPoints);
    if (glyph->startPoints && glyph->startPoints != glyph->inlineContours)
        FontMemory_Free(mem, glyph->startPoints);
    if (glyph->instructions)
        FontMemory_ReleaseScratch(mem, glyph->instructions, kScratchInstructions);
    FontMemory_Free(mem, glyph->components);
    FontMemory_ReleaseScratch(mem, glyph, kScratchGlyph);
}

} // namespace ZoText
