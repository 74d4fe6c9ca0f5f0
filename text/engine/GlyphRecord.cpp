/*
 * Builds and edits glyph records: points are appended one by one, closed into contours, and given
 * back together with the record. The four phantom points sit directly behind the last real point,
 * at index pointCount, so appending a point overwrites the first of them and closing a contour can
 * move their place. They therefore have to be set after the last contour is closed. Contour arrays
 * start inside the record and move to one allocated block when they outgrow it.
 */
#include "text/engine/GlyphRecord.h"

#include "text/engine/FontMemory.h"

#include <cstring>
#include <utility>

namespace ZoText {

GlyphRecord* Glyph_NewEmpty(FontMemory* mem, int16_t /*lsb*/, int16_t advanceWidth, int16_t tsb, int16_t advanceHeight)
{
    auto* glyph = static_cast<GlyphRecord*>(FontMemory_GetScratch(mem, sizeof(GlyphRecord), kScratchGlyph));
    std::memset(glyph, 0, sizeof(GlyphRecord));
    // Has to be set before the points are allocated, since Glyph_AllocatePoints takes its memory
    // from the record. With pointCount 0 the phantom points are at indices 0 to 3.
    glyph->memory = mem;
    glyph->curveOrder = 2;
    Glyph_AllocatePoints(glyph, 0);
    glyph->fontX[1] = advanceWidth;
    glyph->fontY[2] = tsb;
    glyph->fontY[3] = int16_t(tsb - advanceHeight);
    return glyph;
}

bool Glyph_ExtremeY(const GlyphRecord* glyph, bool top, int32_t* out)
{
    const int32_t n = glyph->pointCount;
    if (n <= 0)
        return false;
    int32_t v = glyph->fontY[0];
    for (int32_t p = 1; p < n; ++p)
        if (top ? glyph->fontY[p] > v : glyph->fontY[p] < v)
            v = glyph->fontY[p];
    *out = v;
    return true;
}

void Glyph_SetOutlinePhantoms(GlyphRecord* glyph, int32_t advanceX, int32_t advanceY, int32_t unitsPerEm)
{
    const int32_t n = glyph->pointCount;
    int32_t top = 0;
    // The result is ignored on purpose: without points top stays 0 and the phantom points are
    // placed from the baseline. With a top of 700, an em of 1000 and an advance of 500, the top
    // phantom is (250, 800) and the bottom one (250, -200).
    Glyph_ExtremeY(glyph, true, &top);
    glyph->fontX[n] = 0;
    glyph->fontY[n] = 0;
    glyph->fontX[n + 1] = int16_t(advanceX);
    glyph->fontY[n + 1] = int16_t(advanceY);
    glyph->fontX[n + 2] = int16_t(advanceX / 2);
    glyph->fontY[n + 2] = int16_t(top + unitsPerEm / 10);
    glyph->fontX[n + 3] = glyph->fontX[n + 2];
    glyph->fontY[n + 3] = int16_t(glyph->fontY[n + 2] - unitsPerEm);
    for (int32_t p = n; p < n + kGlyphPhantomPoints; ++p)
        glyph->onCurve[p] = 1;
}

void Glyph_AllocatePoints(GlyphRecord* glyph, int32_t n)
{
    // The phantom slots are part of every block but not of pointsAllocated, so Glyph_AddPoint can
    // compare its count with the capacity directly.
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

int32_t Glyph_AddPoint(GlyphRecord* glyph, int32_t x, int32_t y, uint8_t onCurve)
{
    FontMemory* mem = glyph->memory;
    const int32_t count = glyph->pointCount;
    if (count >= 0x7FFF)
        FontMemory_Fail(mem, kFontErrorBadData);
    if (count >= glyph->pointsAllocated) {
        // From an empty glyph the capacity goes 0, 32, 80, 152. The added 32 is what lets it grow
        // from zero.
        const int32_t capacity = glyph->pointsAllocated + glyph->pointsAllocated / 2 + 32;
        const uint32_t total = uint32_t(capacity + kGlyphPhantomPoints);
        auto* block = static_cast<uint8_t*>(FontMemory_GetScratch(mem, total * 13, kScratchPoints));
        std::memset(block, 0, size_t(total) * 13);
        auto* fontX = reinterpret_cast<int16_t*>(block + 8 * total);
        auto* fontY = reinterpret_cast<int16_t*>(block + 10 * total);
        uint8_t* flags = block + 12 * total;
        // The phantom points are kept along with the real ones. The copy has to come before the
        // old block is released.
        const int32_t keep = count + kGlyphPhantomPoints;
        if (glyph->pointBlock) {
            std::memcpy(fontX, glyph->fontX, size_t(keep) * 2);
            std::memcpy(fontY, glyph->fontY, size_t(keep) * 2);
            std::memcpy(flags, glyph->onCurve, size_t(keep));
            FontMemory_ReleaseScratch(mem, glyph->pointBlock, kScratchPoints);
        }
        glyph->pointBlock = block;
        glyph->x = reinterpret_cast<int32_t*>(block);
        glyph->y = reinterpret_cast<int32_t*>(block + 4 * total);
        glyph->fontX = fontX;
        glyph->fontY = fontY;
        glyph->onCurve = flags;
        glyph->pointsAllocated = capacity;
    }
    // Coordinates are narrowed to 16 bits here without a range check, so callers pass values that
    // fit.
    glyph->fontX[count] = int16_t(x);
    glyph->fontY[count] = int16_t(y);
    glyph->onCurve[count] = onCurve ? 1 : 0;
    glyph->pointCount = int16_t(count + 1);
    return count + 1;
}

void Glyph_LineTo(GlyphRecord* glyph, int32_t x, int32_t y)
{
    const int32_t last = glyph->pointCount - 1;
    // The arguments are narrowed like the stored values, so that both sides compare equal after
    // the same cut. The last point's flag is not looked at.
    if (last >= 0 && glyph->fontX[last] == int16_t(x) && glyph->fontY[last] == int16_t(y))
        return;
    Glyph_AddPoint(glyph, x, y, 1);
}

void Glyph_ReserveContours(GlyphRecord* glyph, int32_t count)
{
    // A record starts zeroed, without contour arrays; the first call points them at the inline
    // storage, eight starts followed by eight ends.
    if (!glyph->startPoints) {
        glyph->startPoints = glyph->inlineContours;
        glyph->endPoints = glyph->inlineContours + kGlyphInlineContours;
        glyph->contoursAllocated = kGlyphInlineContours;
    }
    if (glyph->contoursAllocated >= count)
        return;
    if (count > 0x7FFF)
        FontMemory_Fail(glyph->memory, kFontErrorBadData);
    // Four bytes per contour: one int16_t start and one int16_t end. The ends begin at count, so
    // they have to be copied separately to their new place.
    auto* block = static_cast<int16_t*>(FontMemory_Alloc(glyph->memory, uint32_t(count) * 4));
    const int32_t used = glyph->contourCount > 0 ? glyph->contourCount : 0;
    std::memcpy(block, glyph->startPoints, size_t(used) * 2);
    std::memcpy(block + count, glyph->endPoints, size_t(used) * 2);
    if (glyph->startPoints != glyph->inlineContours)
        FontMemory_Free(glyph->memory, glyph->startPoints);
    glyph->startPoints = block;
    glyph->endPoints = block + count;
    glyph->contoursAllocated = int16_t(count);
}

int32_t Glyph_EndContour(GlyphRecord* glyph)
{
    const int32_t points = glyph->pointCount;
    if (points <= 0)
        return 0;
    const int32_t contours = glyph->contourCount > 0 ? glyph->contourCount : 0;
    // Makes a second close without new points harmless. It also holds after a closing point was
    // dropped, since the end and the point count are lowered together.
    if (contours > 0 && glyph->endPoints[contours - 1] == points - 1)
        return contours;
    // Asks for one more than is needed, so the eighth contour (contours is 7) asks for nine and
    // already leaves the inline storage.
    Glyph_ReserveContours(glyph, contours + 2);
    glyph->endPoints[contours] = int16_t(points - 1);
    glyph->contourCount = int16_t(contours + 1);
    for (int32_t i = 0; i <= contours; ++i)
        glyph->startPoints[i] = int16_t(i == 0 ? 0 : glyph->endPoints[i - 1] + 1);
    const int32_t first = glyph->startPoints[contours], last = points - 1;
    // In a square whose fifth point repeats its first, point 4 goes: pointCount becomes 4, the
    // contour ends at 3 and the next one starts at 4. Requiring last above first keeps a contour
    // of a single point.
    if (last > first && glyph->fontX[last] == glyph->fontX[first] && glyph->fontY[last] == glyph->fontY[first] &&
        glyph->onCurve[last] == glyph->onCurve[first]) {
        glyph->pointCount = int16_t(last);
        glyph->endPoints[contours] = int16_t(last - 1);
    }
    return contours + 1;
}

namespace {

template <class tValue>
void ReverseRuns(const GlyphRecord* glyph, tValue* a, tValue* b, uint8_t* flags)
{
    for (int32_t c = 0; c < glyph->contourCount; ++c) {
        // The first point keeps its place, so the contour still starts there. For points 4 to 8, 5
        // swaps with 8 and 6 with 7. A composite's negative contour count leaves the loop
        // unentered.
        int32_t low = glyph->startPoints[c] + 1, high = glyph->endPoints[c];
        for (; low < high; ++low, --high) {
            std::swap(a[low], a[high]);
            std::swap(b[low], b[high]);
            if (flags)
                std::swap(flags[low], flags[high]);
        }
    }
}

} // namespace

void Glyph_ReverseContours(GlyphRecord* glyph, bool scaled)
{
    if (scaled)
        ReverseRuns(glyph, glyph->x, glyph->y, static_cast<uint8_t*>(nullptr));
    else
        ReverseRuns(glyph, glyph->fontX, glyph->fontY, static_cast<uint8_t*>(nullptr));
}

void Glyph_ReverseContoursWithFlags(GlyphRecord* glyph) { ReverseRuns(glyph, glyph->fontX, glyph->fontY, glyph->onCurve); }

void Glyph_Release(GlyphRecord* glyph)
{
    if (!glyph)
        return;
    // Read before the record is released at the end, as the record holds this pointer and those to
    // all its arrays.
    FontMemory* mem = glyph->memory;
    if (glyph->pointBlock)
        FontMemory_ReleaseScratch(mem, glyph->pointBlock, kScratchPoints);
    // The ends share the block of the starts, so one free covers both; inline storage goes with
    // the record.
    if (glyph->startPoints && glyph->startPoints != glyph->inlineContours)
        FontMemory_Free(mem, glyph->startPoints);
    if (glyph->instructions)
        FontMemory_ReleaseScratch(mem, glyph->instructions, kScratchInstructions);
    FontMemory_Free(mem, glyph->components);
    FontMemory_ReleaseScratch(mem, glyph, kScratchGlyph);
}

} // namespace ZoText
