/*
 * Turns a compactly coded glyph into a scratch glyph record. The head word selects between
 * TrueType component records and an outline. For an outline the contour lengths come first, so the
 * point total is known and the point arrays are allocated before the decoder runs once per point.
 * The stream is read strictly forwards, so the order of the reads is part of the format.
 */
#include "text/engine/CompactGlyph.h"

#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/TrueTypeGlyph.h"

#include <cstring>

namespace ZoText {

// A point is a 2-bit quadrant and a pair (first, second) turned by that many quarter turns. The
// turned x holds twice dx plus a flag in its low bit, even meaning on-curve. Word 0x08FF has
// quadrant 0 and code 2303, so 103 splits into the pair (2, 2): dx 1, dy 2, on-curve.
uint8_t DecodeCompactPoint(FontStream* s, int32_t* dx, int32_t* dy)
{
    const uint32_t word = FontStream_ReadUInt16(s);
    const uint32_t quadrant = word >> 14;
    const uint32_t code = word & 0x3FFF;
    // Code 0 would be a zero move, so quadrants 0 and 1 use it to announce two full 16-bit deltas,
    // the quadrant then giving the on-curve flag.
    if (code == 0 && quadrant < 2) {
        *dx = int16_t(FontStream_ReadUInt16(s));
        *dy = int16_t(FontStream_ReadUInt16(s));
        return quadrant == 0 ? 1 : 0;
    }
    int32_t first = 0, second = 0;
    if (code < 2200) {
        first = int32_t(code);
    } else if (code < 12604) {
        first = int32_t(code - 2200) / 102 + 1;
        second = int32_t(code - 2200) % 102 + 1;
    } else if (code < 14652) {
        const int32_t v = int32_t(code - 12604) * 256 + FontStream_ReadUInt8(s);
        first = v / 724 + 1;
        second = v % 724 + 1;
    } else {
        const int32_t v = int32_t(code - 14652) * 65536 + int32_t(FontStream_ReadUInt16(s));
        first = v / 10650;
        second = v % 10650;
    }
    int32_t x = first, y = second;
    switch (quadrant) {
    case 1: x = -second; y = first; break;
    case 2: x = -first; y = -second; break;
    case 3: x = second; y = -first; break;
    default: break;
    }
    *dx = x >> 1;
    *dy = y;
    return (x & 1) == 0 ? 1 : 0;
}

GlyphRecord* ReadCompactGlyph(FontMemory* mem, FontStream* s, int16_t lsb, int16_t advanceWidth, int16_t tsb,
                              int16_t advanceHeight)
{
    auto* glyph = static_cast<GlyphRecord*>(FontMemory_GetScratch(mem, sizeof(GlyphRecord), kScratchGlyph));
    std::memset(glyph, 0, sizeof(GlyphRecord));
    glyph->memory = mem;
    glyph->curveOrder = 2;
    const uint16_t head = FontStream_ReadUInt16(s);
    int32_t xMin = 32767, yMax = -32767;
    if (head & 0x8000) {
        TrueType_ReadComponents(s, glyph);
        glyph->contourCount = -1;
        xMin = yMax = 0;
    } else {
        const int32_t contours = head;
        Glyph_ReserveContours(glyph, contours);
        int32_t start = 0;
        for (int32_t i = 0; i < contours; ++i) {
            // The stored length is the point count less one, so lengths 3 and 2 give contours 0..3
            // and 4..6, seven points in all.
            const uint32_t length = FontStream_ReadVarUInt(s);
            // The counts are 16-bit: a contour ending past 32,767 points is damage.
            if (length > 0x7FFE || start + int32_t(length) > 0x7FFE)
                FontMemory_Fail(mem, kFontErrorBadData);
            const int32_t end = start + int32_t(length);
            glyph->startPoints[i] = int16_t(start);
            glyph->endPoints[i] = int16_t(end);
            start = end + 1;
        }
        glyph->contourCount = int16_t(contours);
        const int32_t points = contours > 0 ? start : 0;
        Glyph_AllocatePoints(glyph, points);
        int32_t x = 0, y = 0;
        for (int32_t p = 0; p < points; ++p) {
            int32_t dx = 0, dy = 0;
            glyph->onCurve[p] = DecodeCompactPoint(s, &dx, &dy);
            x += dx;
            y += dy;
            glyph->fontX[p] = int16_t(x);
            glyph->fontY[p] = int16_t(y);
            if (int16_t(x) < xMin)
                xMin = int16_t(x);
            if (int16_t(y) > yMax)
                yMax = int16_t(y);
        }
        glyph->pointCount = int16_t(points);
    }
    glyph->xMin = int16_t(xMin);
    glyph->yMax = int16_t(yMax);
    TrueType_SetPhantomPoints(glyph, lsb, advanceWidth, tsb, advanceHeight);
    return glyph;
}

} // namespace ZoText
