/*
 * Joins one scaled component to the glyph being accumulated, working on the 26.6 coordinates. The
 * component's shift is found first, from the offsets or from a matched pair of points, and its
 * points are moved; a first component then simply becomes the accumulated glyph. For a later one,
 * new point and contour arrays are filled from both glyphs, and the old arrays are given back only
 * after they have been copied. An appended component keeps its own storage, which the caller still
 * has to release.
 */
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/TrueTypeGlyph.h"

#include <cstring>

namespace ZoText {

namespace {

// Moves the real points only. The phantom points stay put, so metrics taken over from a component
// are not shifted by its offset, and the font-unit arrays keep their values.
void Move(GlyphRecord* glyph, int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < glyph->pointCount; ++i) {
        glyph->x[i] += dx;
        glyph->y[i] += dy;
    }
}

} // namespace

void Glyph_MergeComponent(GlyphRecord** accumulated, GlyphRecord* component, uint16_t flags, int32_t a, int32_t b)
{
    FontMemory* mem = component->memory;
    GlyphRecord* into = *accumulated;
    int32_t dx = 0, dy = 0;
    if (flags & kComponentArgsAreXY) {
        dx = a;
        dy = b;
        if (flags & kComponentRoundXYToGrid) {
            // Rounds to the nearest multiple of 64: 31 becomes 0, 40 becomes 64 and -33 becomes
            // -64.
            dx = (dx + 32) & ~63;
            dy = (dy + 32) & ~63;
        }
    } else {
        // Point numbers: both must name real points of their glyphs.
        if (!into || a < 0 || a >= into->pointCount || b < 0 || b >= component->pointCount)
            FontMemory_Fail(mem, kFontErrorBadData);
        // Both points are compared as scaled, and a can name a point of a component merged
        // earlier, since its number counts through the accumulated glyph.
        dx = into->x[a] - component->x[b];
        dy = into->y[a] - component->y[b];
    }
    if (!into) {
        Move(component, dx, dy);
        *accumulated = component;
        return;
    }
    Move(component, dx, dy);

    const int32_t n1 = into->pointCount, n2 = component->pointCount;
    const int32_t total = n1 + n2;
    // The count is stored in an int16_t below, so it has to be checked before it is narrowed.
    if (total > 0x7FFE)
        FontMemory_Fail(mem, kFontErrorBadData);
    const int32_t c1 = into->contourCount > 0 ? into->contourCount : 0;
    const int32_t c2 = component->contourCount > 0 ? component->contourCount : 0;
    const int32_t contours = c1 + c2;
    if (contours > 0x7FFF)
        FontMemory_Fail(mem, kFontErrorBadData);

    // The points: the accumulated glyph's, the component's, then the phantom points.
    const uint32_t slots = uint32_t(total + kGlyphPhantomPoints);
    // A slot takes 4 + 4 + 2 + 2 + 1 bytes, with the widest arrays first so that each stays
    // aligned. Ten points give 14 slots and 182 bytes: y at 56, fontX at 112, fontY at 140 and
    // onCurve at 168.
    auto* block = static_cast<uint8_t*>(FontMemory_Alloc(mem, slots * 13));
    auto* x = reinterpret_cast<int32_t*>(block);
    auto* y = reinterpret_cast<int32_t*>(block + 4 * slots);
    auto* fontX = reinterpret_cast<int16_t*>(block + 8 * slots);
    auto* fontY = reinterpret_cast<int16_t*>(block + 10 * slots);
    uint8_t* onCurve = block + 12 * slots;
    const GlyphRecord* phantoms = (flags & kComponentUseMyMetrics) ? component : into;
    const int32_t phantomFrom = (flags & kComponentUseMyMetrics) ? n2 : n1;
    const auto copy = [&](const GlyphRecord* from, int32_t src, int32_t dst, int32_t count) {
        std::memcpy(x + dst, from->x + src, size_t(count) * 4);
        std::memcpy(y + dst, from->y + src, size_t(count) * 4);
        std::memcpy(fontX + dst, from->fontX + src, size_t(count) * 2);
        std::memcpy(fontY + dst, from->fontY + src, size_t(count) * 2);
        std::memcpy(onCurve + dst, from->onCurve + src, size_t(count));
    };
    copy(into, 0, 0, n1);
    copy(component, 0, n1, n2);
    copy(phantoms, phantomFrom, total, kGlyphPhantomPoints);

    int16_t* starts = into->inlineContours;
    if (contours > kGlyphInlineContours)
        starts = static_cast<int16_t*>(FontMemory_Alloc(mem, uint32_t(contours) * 4));
    int16_t* ends = contours > kGlyphInlineContours ? starts + contours : into->inlineContours + kGlyphInlineContours;
    // Read both glyphs' contours before writing (the inline arrays may be the destination).
    int16_t stackStarts[2 * kGlyphInlineContours];
    int16_t* oldStarts = c1 <= kGlyphInlineContours ? stackStarts : static_cast<int16_t*>(FontMemory_Alloc(mem, uint32_t(c1) * 4));
    int16_t* oldEnds = oldStarts + (c1 <= kGlyphInlineContours ? kGlyphInlineContours : c1);
    for (int32_t i = 0; i < c1; ++i) {
        oldStarts[i] = into->startPoints[i];
        oldEnds[i] = into->endPoints[i];
    }
    for (int32_t i = 0; i < c1; ++i) {
        starts[i] = oldStarts[i];
        ends[i] = oldEnds[i];
    }
    for (int32_t i = 0; i < c2; ++i) {
        // The component numbers its points from 0, so its contours shift by n1: one spanning 0 to
        // 3, appended after ten points, becomes 10 to 13.
        starts[c1 + i] = int16_t(component->startPoints[i] + n1);
        ends[c1 + i] = int16_t(component->endPoints[i] + n1);
    }
    if (oldStarts != stackStarts)
        FontMemory_Free(mem, oldStarts);
    if (into->startPoints && into->startPoints != into->inlineContours && into->startPoints != starts)
        FontMemory_Free(mem, into->startPoints);

    // The old block can go only now, because the copies above read the accumulated points, and
    // possibly its phantom points, from it.
    if (into->pointBlock)
        FontMemory_ReleaseScratch(mem, into->pointBlock, kScratchPoints);
    into->pointBlock = block;
    into->x = x;
    into->y = y;
    into->fontX = fontX;
    into->fontY = fontY;
    into->onCurve = onCurve;
    into->pointsAllocated = total;
    into->pointCount = int16_t(total);
    into->startPoints = starts;
    into->endPoints = ends;
    into->contourCount = int16_t(contours);
    into->contoursAllocated = int16_t(contours);
    into->curveOrder = component->curveOrder;
}

} // namespace ZoText
