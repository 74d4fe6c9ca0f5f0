/*
 * Decodes one glyph entry into a glyph record, reading strictly forward, so the order of the reads
 * is the file format itself. TrueType_ReadGlyph takes the header and lets the sign of the contour
 * count choose between ReadSimple and ReadComposite, while a count of zero returns early. Both
 * branches leave pointCount set and the point arrays allocated. TrueType_SetPhantomPoints relies
 * on that when it writes four more entries just past the last point.
 */
#include "text/engine/TrueTypeGlyph.h"

#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"

#include <cstring>

namespace ZoText {

namespace {

constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
// This bit and kYSame have two meanings: next to the short bit they give the sign of a one-byte
// delta, without it they say the coordinate repeats and has no bytes.
constexpr uint8_t kXSame = 0x10;
constexpr uint8_t kYSame = 0x20;

int16_t Read16(FontStream* s) { return int16_t(FontStream_ReadUInt16(s)); }

void ReadInstructions(FontStream* s, GlyphRecord* glyph, uint8_t readInstructions)
{
    const uint16_t length = FontStream_ReadUInt16(s);
    if (!readInstructions) {
        // The program is stepped over even when unwanted, because a simple glyph's flags come
        // straight after it.
        FontStream_Seek(s, FontStream_Tell(s) + length);
        glyph->instructionLength = 0;
        return;
    }
    // The record was zeroed on creation, so returning here leaves a null program of length 0.
    if (length == 0)
        return;
    glyph->instructions = static_cast<uint8_t*>(FontMemory_GetScratch(glyph->memory, length, kScratchInstructions));
    FontStream_ReadBytes(s, glyph->instructions, length);
    glyph->instructionLength = length;
}

void ReadComposite(FontStream* s, GlyphRecord* glyph, uint8_t readInstructions)
{
    // The flags of the last component record decide whether a program follows the records.
    const uint16_t flags = TrueType_ReadComponents(s, glyph);
    if (flags & kComponentHaveInstructions)
        ReadInstructions(s, glyph, readInstructions);
}

void ReadSimple(FontStream* s, GlyphRecord* glyph, uint8_t readInstructions)
{
    FontMemory* mem = glyph->memory;
    const int32_t contours = glyph->contourCount;
    // One array serves both lists: the first half holds the starts, the second half the ends. The
    // allocated form has the same shape, with 4 bytes per contour for two 16-bit values, so
    // endPoints is not a block of its own.
    if (contours <= kGlyphInlineContours) {
        glyph->startPoints = glyph->inlineContours;
        glyph->endPoints = glyph->inlineContours + kGlyphInlineContours;
    } else {
        glyph->startPoints = static_cast<int16_t*>(FontMemory_Alloc(mem, uint32_t(contours) * 4));
        glyph->endPoints = glyph->startPoints + contours;
    }
    // Starting at -1 makes the first contour begin at point 0. Ends of 3 and 7 give starts of 0
    // and 4, and 8 points in all.
    int32_t previous = -1;
    for (int32_t i = 0; i < contours; ++i) {
        const int32_t end = FontStream_ReadUInt16(s);
        // End points from the file must increase, and the point count must fit its field.
        if (end <= previous || end > 0x7FFE) {
            FontMemory_Fail(s->memory, kFontErrorBadData);
            return;
        }
        glyph->startPoints[i] = int16_t(previous + 1);
        glyph->endPoints[i] = int16_t(end);
        previous = end;
    }
    const int32_t points = previous + 1;
    glyph->pointCount = int16_t(points);
    ReadInstructions(s, glyph, readInstructions);
    Glyph_AllocatePoints(glyph, points);
    glyph->contoursAllocated = int16_t(contours);
    uint8_t* flags = glyph->onCurve;
    for (int32_t p = 0; p < points;) {
        const uint8_t flag = FontStream_ReadUInt8(s);
        // The raw flag bytes are parked in the onCurve array until both coordinate passes have
        // used them. A repeat byte of 3 fills four entries in total, and a run that goes beyond
        // the last point is cut off there.
        flags[p++] = flag;
        if (flag & kRepeat) {
            int32_t repeat = FontStream_ReadUInt8(s);
            while (repeat-- > 0 && p < points)
                flags[p++] = flag;
        }
    }
    // Coordinates are stored as deltas, so sum carries the running position. A short delta of 5
    // without kXSame moves it by -5.
    int32_t sum = 0;
    for (int32_t p = 0; p < points; ++p) {
        const uint8_t flag = flags[p];
        if (flag & kXShort) {
            const int32_t d = FontStream_ReadUInt8(s);
            sum += (flag & kXSame) ? d : -d;
        } else if (!(flag & kXSame)) {
            sum += Read16(s);
        }
        glyph->fontX[p] = int16_t(sum);
    }
    // The file holds the x deltas of the whole glyph before the first y delta, hence a second pass
    // with a fresh sum.
    sum = 0;
    for (int32_t p = 0; p < points; ++p) {
        const uint8_t flag = flags[p];
        if (flag & kYShort) {
            const int32_t d = FontStream_ReadUInt8(s);
            sum += (flag & kYSame) ? d : -d;
        } else if (!(flag & kYSame)) {
            sum += Read16(s);
        }
        glyph->fontY[p] = int16_t(sum);
        // Reduced to the on-curve bit only now, since the y bits of this entry were needed just
        // above.
        flags[p] = flag & kOnCurve;
    }
}

} // namespace

uint16_t TrueType_ReadComponents(FontStream* s, GlyphRecord* glyph)
{
    FontMemory* mem = glyph->memory;
    glyph->componentCapacity = 1024;
    glyph->components = static_cast<int16_t*>(FontMemory_Alloc(mem, 1024 * 2));
    int32_t used = 0;
    uint16_t flags = 0;
    do {
        // A record takes at most 8 words (flags, glyph, two arguments, four scale values), so a
        // margin of 10 lets the body write without further tests. The first growth goes from 1024
        // to 1536 words.
        if (used >= glyph->componentCapacity - 10) {
            glyph->componentCapacity += glyph->componentCapacity / 2;
            glyph->components =
                static_cast<int16_t*>(FontMemory_Realloc(mem, glyph->components, uint32_t(glyph->componentCapacity) * 2));
        }
        // Fetched again for each record, as the reallocation may have moved the block.
        int16_t* out = glyph->components;
        flags = FontStream_ReadUInt16(s);
        out[used++] = int16_t(flags);
        out[used++] = Read16(s); // glyph index
        out[used++] = Read16(s); // both byte arguments, or the first word
        if (flags & kComponentArgsAreWords)
            out[used++] = Read16(s);
        if (flags & kComponentHaveScale) {
            out[used++] = Read16(s);
        } else if (flags & kComponentHaveXYScale) {
            out[used++] = Read16(s);
            out[used++] = Read16(s);
        } else if (flags & kComponentHaveTwoByTwo) {
            for (int i = 0; i < 4; ++i)
                out[used++] = Read16(s);
        }
    } while (flags & kComponentMore);
    // With pointCount at 0 the phantom points land at indexes 0 to 3, so the arrays must exist
    // even though a composite has no points of its own here.
    Glyph_AllocatePoints(glyph, 0);
    glyph->componentLength = used;
    glyph->pointCount = 0;
    return flags;
}

void TrueType_SetPhantomPoints(GlyphRecord* glyph, int16_t lsb, int16_t advanceWidth, int16_t tsb, int16_t advanceHeight)
{
    const int32_t n = glyph->pointCount;
    // With xMin 50, lsb 30 and advance 600 the origin is 20 and the advance point 620. With yMax
    // 700, tsb 100 and a height of 1000 the vertical pair is 800 and -200, both at x 320.
    const int16_t originX = int16_t(glyph->xMin - lsb);
    glyph->fontX[n] = originX;
    glyph->fontY[n] = 0;
    glyph->fontX[n + 1] = int16_t(originX + advanceWidth);
    glyph->fontY[n + 1] = 0;
    const int16_t middle = int16_t((int32_t(glyph->fontX[n]) + glyph->fontX[n + 1]) >> 1);
    glyph->fontX[n + 2] = middle;
    glyph->fontY[n + 2] = int16_t(glyph->yMax + tsb);
    glyph->fontX[n + 3] = middle;
    glyph->fontY[n + 3] = int16_t(glyph->yMax + tsb - advanceHeight);
}

GlyphRecord* TrueType_ReadGlyph(FontStream* s, FontMemory* mem, uint8_t readInstructions, int16_t lsb, int16_t advanceWidth,
                                int16_t tsb, int16_t advanceHeight)
{
    auto* glyph = static_cast<GlyphRecord*>(FontMemory_GetScratch(mem, sizeof(GlyphRecord), kScratchGlyph));
    // Clearing matters beyond tidiness: null pointers and zero lengths are what mark absent
    // instructions, components and points.
    std::memset(glyph, 0, sizeof(GlyphRecord));
    glyph->memory = mem;
    glyph->curveOrder = 2;
    glyph->contourCount = Read16(s);
    glyph->xMin = Read16(s);
    glyph->yMin = Read16(s);
    glyph->xMax = Read16(s);
    glyph->yMax = Read16(s);
    if (glyph->contourCount < 0) {
        ReadComposite(s, glyph, readInstructions);
    } else if (glyph->contourCount == 0) {
        // Leaves before the phantom points are set, because no point arrays were allocated for an
        // empty glyph.
        glyph->pointCount = 0;
        return glyph;
    } else {
        ReadSimple(s, glyph, readInstructions);
    }
    TrueType_SetPhantomPoints(glyph, lsb, advanceWidth, tsb, advanceHeight);
    return glyph;
}

} // namespace ZoText
