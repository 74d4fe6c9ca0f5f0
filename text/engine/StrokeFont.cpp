/*
 * Decodes centre-line glyphs from a bit-packed stream and strokes them into outlines, and reads
 * the advance and style tables that go with them. LoadStrokeGlyph drives the work: it opens the
 * glyph's bytes, reads the header counts, then components, contour sizes and points in that stream
 * order, and calls itself one level deep for components. Only the outer call multiplies by 8, sets
 * the phantom points, chooses the half width and strokes. It takes style, weight and scale from
 * the font, and raises the font's maxp limits when a result exceeds them.
 */
#include "text/engine/StrokeFont.h"

#include "text/engine/CompactGlyph.h"
#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/OutlineStroker.h"
#include "text/engine/SfntTables.h"

#include <cstring>

namespace ZoText {

namespace {

// Eight 4-bit groups fill exactly 32 bits; a ninth byte would shift past the width of the type.
constexpr int kMaxPackedBytes = 8;
constexpr int32_t kMaxPoints = 0x7FFF;

// The record keeps its allocator, so the Free functions need no other argument. Zeroing leaves the
// arrays of an empty table null.
template <class tRecord>
tRecord* NewRecord(FontMemory* mem)
{
    auto* r = static_cast<tRecord*>(FontMemory_Alloc(mem, sizeof(tRecord)));
    std::memset(r, 0, sizeof(tRecord));
    r->memory = mem;
    return r;
}

struct Component
{
    int32_t kind; // 0 plain, 1 offset, 2 scaled
    int32_t dx, dy;
    int32_t sx, sy; // 4.12 scales of a scaled component
    uint32_t glyph;
};

// The decoder's flag is the low bit of x, which gives x one bit more than y: a = 5 with flag 1
// makes dx 11.
void ReadOffset(FontStream* s, Component* c)
{
    int32_t a = 0, b = 0;
    const uint8_t flag = DecodeCompactPoint(s, &a, &b);
    c->dx = a * 2 + flag;
    c->dy = b;
}

// Advances multiplied by 8 can pass 16 bits: 9000 in the table becomes 72000 and is returned as
// 65535.
uint16_t ClampAdvance(int32_t v) { return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

} // namespace

StrokeFontAdvances* ReadStrokeFontAdvances(FontMemory* mem, FontStream* s)
{
    const uint32_t length = FontStream_Length(s);
    const uint32_t version = FontStream_ReadUInt32(s);
    if (version < 0x00010000u || version > 0x0001FFFFu)
        return nullptr;
    const uint32_t declared = FontStream_ReadUInt32(s);
    const int32_t defaultAdvance = FontStream_ReadUInt16(s);
    const uint16_t reserved = FontStream_ReadUInt16(s);
    // After the 12-byte header each entry takes 4 bytes, so a 52-byte table holds at most 10
    // entries whatever it declares. The cut also keeps count * 4 within 32 bits for the
    // allocations below.
    const uint32_t present = length >= 12 ? (length - 12) / 4 : 0;
    const uint32_t count = declared < present ? declared : present;
    auto* t = NewRecord<StrokeFontAdvances>(mem);
    t->version = version;
    t->count = int32_t(count);
    t->defaultAdvance = defaultAdvance * 8;
    t->reserved = reserved;
    if (count > 0) {
        t->glyphs = static_cast<uint16_t*>(FontMemory_Alloc(mem, count * 2));
        t->advances = static_cast<int32_t*>(FontMemory_Alloc(mem, count * 4));
        for (uint32_t i = 0; i < count; ++i)
            t->glyphs[i] = FontStream_ReadUInt16(s);
        for (uint32_t i = 0; i < count; ++i)
            t->advances[i] = int32_t(FontStream_ReadUInt16(s)) * 8;
    }
    return t;
}

// Binary search, so the glyph list must be ascending or entries are missed. With no entries hi
// starts at -1, the null arrays are not touched and the default is returned.
uint16_t StrokeFontAdvance(void* context, uint16_t glyph)
{
    const auto* t = static_cast<const StrokeFontAdvances*>(context);
    int32_t lo = 0, hi = t->count - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        if (t->glyphs[mid] == glyph)
            return ClampAdvance(t->advances[mid]);
        if (t->glyphs[mid] < glyph)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return ClampAdvance(t->defaultAdvance);
}

void FreeStrokeFontAdvances(StrokeFontAdvances* t)
{
    if (!t)
        return;
    // The record goes last, because its allocator and array pointers are read until then.
    FontMemory_Free(t->memory, t->glyphs);
    FontMemory_Free(t->memory, t->advances);
    FontMemory_Free(t->memory, t);
}

// Unknown keys are read and skipped, a repeated key keeps its last value, and a major version
// other than 1 leaves the defaults in place.
StrokeFontStyle* ReadStrokeFontStyle(FontMemory* mem, FontStream* s, uint32_t length)
{
    auto* style = NewRecord<StrokeFontStyle>(mem);
    style->parameter0 = 1;
    style->minimumWidth = 2;
    style->maximumWidth = 10;
    if (s && length >= 4) {
        style->majorVersion = FontStream_ReadUInt16(s);
        style->minorVersion = FontStream_ReadUInt16(s);
        if (style->majorVersion == 1) {
            const uint32_t pairs = (length - 4) / 4;
            for (uint32_t i = 0; i < pairs; ++i) {
                const uint16_t key = FontStream_ReadUInt16(s);
                const int32_t value = FontStream_ReadUInt16(s);
                switch (key) {
                case 0: style->parameter0 = value; break;
                case 1: style->minimumWidth = value; break;
                case 2: style->maximumWidth = value; break;
                case 3: style->parameter3 = value; break;
                case 4: style->parameter4 = value; break;
                default: break;
                }
            }
        }
    }
    // Defaults and read values are multiplied alike: 2 and 10 become 16 and 80, the same numbers
    // LoadStrokeGlyph uses for a font without a style, so the two places must agree.
    style->minimumWidth *= 8;
    style->maximumWidth *= 8;
    return style;
}

void FreeStrokeFontStyle(StrokeFontStyle* style)
{
    if (style)
        FontMemory_Free(style->memory, style);
}

// Each byte adds higher bits to all four counts, and its bit 0 says that another byte follows.
// Bytes 0x13, 0x04 give 1 + (2 << 3) = 17 contours and 1 scaled component. Eight bytes hold at
// most 24 bits of contours, so the count cannot turn negative.
void ReadStrokeHeader(FontStream* s, StrokeHeader* out)
{
    std::memset(out, 0, sizeof *out);
    for (int i = 0;; ++i) {
        if (i == kMaxPackedBytes)
            FontMemory_Fail(s->memory, kFontErrorBadData);
        const uint32_t b = FontStream_ReadUInt8(s);
        out->contours |= int32_t(((b >> 1) & 7) << (3 * i));
        out->scaledComponents |= int32_t(((b >> 4) & 3) << (2 * i));
        out->offsetComponents |= int32_t(((b >> 6) & 1) << i);
        out->plainComponents |= int32_t(((b >> 7) & 1) << i);
        if (!(b & 1))
            break;
    }
}

// The high four bits of a byte go to the first size, the next three to the second, and bit 0
// continues. The sizes are point counts less one: 0x34 gives 3 and 2, for contours of 4 and 3
// points.
void ReadStrokeContourPair(FontStream* s, StrokeContourPair* out)
{
    out->first = out->second = 0;
    for (int i = 0;; ++i) {
        if (i == kMaxPackedBytes)
            FontMemory_Fail(s->memory, kFontErrorBadData);
        const uint32_t b = FontStream_ReadUInt8(s);
        out->first |= int32_t(((b >> 4) & 15) << (4 * i));
        out->second |= int32_t(((b >> 1) & 7) << (3 * i));
        if (!(b & 1))
            break;
    }
}

// The ending byte adds its full value, not just four bits, so numbers up to 239 take one byte.
// 0xF5, 0x03 gives 5 + (3 << 4) = 53. Eight bytes without an ending one fail.
uint32_t ReadStrokeNumber(FontStream* s)
{
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 4) {
        const uint32_t b = FontStream_ReadUInt8(s);
        if (b < 240)
            return value + (b << shift);
        value += (b - 240) << shift;
    }
    FontMemory_Fail(s->memory, kFontErrorBadData);
    return 0;
}

// Null means the glyph has nothing to draw and is no error. A stream that is returned belongs to
// the caller, who must release it.
FontStream* OpenStrokeGlyphData(FontObject* font, int32_t glyph, uint32_t* length)
{
    *length = 0;
    const SfntLocationSegments* locs = font->locationSegments;
    const SfntTableEntry* glyf = FontObject_FindTable(font, SfntTag('g', 'l', 'y', 'f'));
    if (!locs || !glyf || locs->segmentCount < 2 || glyph < 0 || glyph >= font->glyphCount)
        return nullptr;
    // Glyph g spans from its offset to that of g + 1: both must lie inside the segments.
    if (glyph < locs->segments[0].firstGlyph || glyph + 1 >= locs->segments[locs->segmentCount - 1].firstGlyph)
        return nullptr;
    const uint32_t start = Sfnt_LocateGlyphBySegments(locs, font->stream, glyph);
    const uint32_t end = Sfnt_LocateGlyphBySegments(locs, font->stream, glyph + 1);
    if (end <= start)
        return nullptr;
    // With start below end, this one check keeps the whole span inside the table.
    if (end > glyf->length)
        FontMemory_Fail(font->memory, kFontErrorBadData);
    *length = end - start;
    return FontStream_NewSub(font->memory, font->stream, glyf->offset + start, end - start, false, nullptr);
}

// A null accumulated starts a new outline. Callers must go on with the returned record, and the
// advances are written at depth 0 only.
GlyphRecord* LoadStrokeGlyph(FontObject* font, GlyphRecord* accumulated, int32_t glyph, int16_t* advanceWidth,
                             int16_t* advanceHeight, int32_t depth)
{
    FontMemory* mem = font->memory;
    GlyphRecord* out = accumulated;
    if (!out) {
        out = Glyph_NewEmpty(mem, 0, 0, 0, 0);
        out->curveOrder = 3;
        // Start values for the running minimum and maximum, which the first point replaces; they
        // are reset to 0 below if no point arrives.
        out->xMin = 32767;
        out->yMax = -32767;
    }
    uint32_t length = 0;
    FontStream* s = OpenStrokeGlyphData(font, glyph, &length);
    if (s) {
        // Bad data leaves by exception, so the stream is released on that path as well as on the
        // normal one.
        try {
            StrokeHeader header;
            ReadStrokeHeader(s, &header);
            // Components count only in the outer glyph: each is loaded as its record is read,
            // into the same outline, and its points are then moved (and scaled).
            const auto place = [&](const Component& c) {
                // The component's record has already been read, so the stream stays in step.
                // Stopping here also ends the recursion for a glyph that names itself as a
                // component.
                if (depth != 0)
                    return;
                const int32_t before = out->pointCount;
                int16_t w = 0, h = 0;
                out = LoadStrokeGlyph(font, out, int32_t(c.glyph & 0xFFFF), &w, &h, depth + 1);
                for (int32_t p = before; p < out->pointCount; ++p) {
                    int32_t x = out->fontX[p], y = out->fontY[p];
                    if (c.kind == 2) {
                        // Adding 2048, half of 4096, rounds the 4.12 product to nearest. Scaling
                        // comes before the offset, so the offset itself is not scaled.
                        x = int32_t((int64_t(c.sx) * x + 2048) >> 12);
                        y = int32_t((int64_t(c.sy) * y + 2048) >> 12);
                    }
                    out->fontX[p] = int16_t(x + c.dx);
                    out->fontY[p] = int16_t(y + c.dy);
                }
            };
            for (int32_t i = 0; i < header.plainComponents; ++i) {
                Component c{};
                c.glyph = ReadStrokeNumber(s);
                place(c);
            }
            for (int32_t i = 0; i < header.offsetComponents; ++i) {
                Component c{};
                c.kind = 1;
                ReadOffset(s, &c);
                c.glyph = ReadStrokeNumber(s);
                place(c);
            }
            for (int32_t i = 0; i < header.scaledComponents; ++i) {
                Component c{};
                c.kind = 2;
                ReadOffset(s, &c);
                int32_t a = 0, b = 0;
                const uint8_t flag = DecodeCompactPoint(s, &a, &b);
                // Scales are stored as the difference from 1 in 1/256 steps: 0 gives 4096, which
                // is 1.0 in 4.12, and 128 gives 384 * 16 = 6144, or 1.5.
                c.sx = (a * 2 + flag + 256) * 16;
                c.sy = (b + 256) * 16;
                c.glyph = ReadStrokeNumber(s);
                place(c);
            }
            // The glyph's own contours.
            const int32_t contours = header.contours;
            const int32_t firstContour = out->contourCount > 0 ? out->contourCount : 0;
            if (firstContour + int64_t(contours) > kMaxPoints)
                FontMemory_Fail(mem, kFontErrorBadData);
            if (contours > 0) {
                int32_t sizes[2];
                int32_t total = out->pointCount;
                Glyph_ReserveContours(out, firstContour + contours);
                for (int32_t k = 0; k < contours; ++k) {
                    // Sizes come in pairs, so a pair is read at every even contour; with an odd
                    // number of contours the last second size is read and ignored.
                    if (k % 2 == 0) {
                        StrokeContourPair pair;
                        ReadStrokeContourPair(s, &pair);
                        sizes[0] = pair.first;
                        sizes[1] = pair.second;
                    }
                    // Sizes are unsigned: 32 bits of groups can pass the sign bit.
                    const int64_t points = int64_t(uint32_t(sizes[k % 2])) + 1;
                    // Stroking doubles the points: both counts must stay within 16 bits.
                    if (total + points > kMaxPoints / 2)
                        FontMemory_Fail(mem, kFontErrorBadData);
                    out->startPoints[firstContour + k] = int16_t(total);
                    total += int32_t(points);
                    out->endPoints[firstContour + k] = int16_t(total - 1);
                }
                // Points are stored as differences, and the sums run on from one contour to the
                // next. The decoder's first value is y here, while in component offsets it is x.
                int32_t x = 0, y = 0;
                for (int32_t p = out->pointCount; p < total;) {
                    int32_t first = 0, second = 0;
                    const uint8_t on = DecodeCompactPoint(s, &first, &second);
                    x += second;
                    y += first;
                    p = Glyph_AddPoint(out, x, y, on);
                    if (x < out->xMin)
                        out->xMin = int16_t(x);
                    if (y > out->yMax)
                        out->yMax = int16_t(y);
                }
                out->contourCount = int16_t(firstContour + contours);
            }
        } catch (...) {
            FontStream_Release(s, nullptr);
            throw;
        }
        FontStream_Release(s, nullptr);
    }
    // A component stays an unstroked centre line in stored units, since the outer call still has
    // to move it and then multiply everything by 8 once.
    if (depth > 0)
        return out;

    const int32_t n = out->pointCount;
    if (n > 0) {
        out->xMin = int16_t(out->xMin * 8);
        out->yMax = int16_t(out->yMax * 8);
    } else {
        out->xMin = out->yMax = 0;
    }
    for (int32_t p = 0; p < n; ++p) {
        out->fontX[p] = int16_t(out->fontX[p] * 8);
        out->fontY[p] = int16_t(out->fontY[p] * 8);
    }
    const int32_t w = FontObject_GetAdvanceWidth(font, uint16_t(glyph));
    const int32_t h = FontObject_GetUnitsPerEm(font);
    // The four phantom points sit just past the last point and are not counted in pointCount, so
    // the coordinate arrays need room for n + 4 entries.
    out->fontX[n] = 0;
    out->fontY[n] = 0;
    out->fontX[n + 1] = int16_t(w);
    out->fontY[n + 1] = 0;
    out->fontX[n + 2] = int16_t(w / 2);
    out->fontY[n + 2] = int16_t(h);
    out->fontX[n + 3] = int16_t(w / 2);
    out->fontY[n + 3] = 0;
    if (advanceWidth)
        *advanceWidth = int16_t(w);
    if (advanceHeight)
        *advanceHeight = int16_t(h);

    // The stroke's half width, fitted to whole pixels unless the font says otherwise.
    const StrokeFontStyle* style = font->strokeStyle;
    // The style's widths act as half widths: the full stroke is 2 * half, and a weight of 0 gives
    // the minimum.
    const int32_t minimum = style ? style->minimumWidth : 16, maximum = style ? style->maximumWidth : 80;
    int32_t half = FixedMul(font->strokeWeight, maximum - minimum) + minimum;
    const int32_t scaleX = int32_t(uint32_t(font->scaleX) << 6), scaleY = int32_t(uint32_t(font->scaleY) << 6);
    if (!font->strokeFittingOff && scaleY != 0) {
        // Rounds the full width to whole pixels in 26.6, at least one: 100 becomes 128, two
        // pixels, and 90 becomes 64.
        int32_t e = int32_t((uint32_t(FixedMul(2 * half, scaleY)) + 32u) & ~63u);
        if (e < 64)
            e = 64;
        // Converting back to font units can round down, so half is then raised until the scaled
        // width reaches e again.
        half = FixedDiv(e / 2, scaleY);
        // A scale too small for the width to reach a pixel stays at the width found so far.
        for (int32_t step = 0; step < 0x10000 && FixedMul(2 * half, scaleY) < e; ++step)
            ++half;
        // Keeps the full width, at most 32766, within 16 bits.
        if (half > 0x3FFF)
            half = 0x3FFF;
    }
    // Lifts the centre line by half a stroke, so that a stroke centred on y = 0 rests on the
    // baseline instead of straddling it. The phantom points stay where they are.
    for (int32_t p = 0; p < n; ++p)
        out->fontY[p] = int16_t(out->fontY[p] + half);
    // Snapping takes the centre line together with the half width, so it must come before stroking
    // replaces the points.
    if (font->strokeSnap)
        SnapOutlineEdges(half, out, scaleX, scaleY, !font->strokeFittingOff);
    if (font->strokeOutline)
        out = StrokeOutline(out, half, kStrokeJoinMiter, kStrokeCapSquareHalf, true);
    // Stroking can give more points and contours than the font declares, so the limits grow to the
    // largest result and are never lowered.
    if (font->maxp) {
        if (out->pointCount > font->maxp->maxPoints)
            font->maxp->maxPoints = uint16_t(out->pointCount);
        if (out->contourCount > font->maxp->maxContours)
            font->maxp->maxContours = uint16_t(out->contourCount);
    }
    return out;
}

} // namespace ZoText
