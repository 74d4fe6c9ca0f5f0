// The Type 1 charstring interpreter: numbers and operators of the Adobe Type 1 charstring
// language into the points of the font's outline under construction, with stem hints recorded
// in the hinter when one is given, Subrs, flex, hint replacement, multiple-master blends and
// accented characters. Coordinates are whole font units; curves are cubic. An operator short
// of operands, a division by zero or a stack that would leave 0..32 ends the glyph's charstring
// with what it drew so far.
#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/StemHinter.h"
#include "text/engine/Type1Font.h"

#include <cstring>

namespace ZoText {

namespace {

// The callsubr test is depth > 9 before entering with depth + 1, so from a start at 0 the deepest
// body runs at depth 10.
constexpr int32_t kMaxCallDepth = 9;

// Sums of coordinates wrap rather than overflow: outside input decides them.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// A shortage also stops the whole glyph, so a caller only has to leave its case when this returns
// false.
bool Need(Type1Font* font, int32_t count)
{
    if (font->depth >= count)
        return true;
    font->stopped = 1;
    return false;
}

void AddPoint(Type1Font* font, int32_t x, int32_t y, uint8_t on) { Glyph_AddPoint(font->outline, x, y, on); }

// rmoveto moves the pen without adding a point, so drawing operators pass the pen position on here
// before they add their own points.
void LineToCurrent(Type1Font* font) { Glyph_LineTo(font->outline, font->x, font->y); }

void RecordStem(Type1Font* font, StemHinter* hinter, int32_t axis, int32_t position, int32_t width)
{
    if (!hinter)
        return;
    // Stem positions are relative to the side bearing point: axis 1, the horizontal stems, counts
    // from sby and axis 0 from sbx.
    const int32_t base = axis == 1 ? font->sby : font->sbx;
    int32_t lo = Add(base, position), hi = Add(lo, width);
    // A negative width is legal input: position 700 with width -20 on base 0 is recorded as 680 to
    // 700.
    if (lo > hi) {
        const int32_t t = lo;
        lo = hi;
        hi = t;
    }
    StemHinter::AddStem(hinter, axis, lo, hi, font->outline->pointCount);
}

// The last seven points of a flex, made one straight segment when its depth at the size is
// below ten times its height.
void StraightenFlex(Type1Font* font, int32_t height, int32_t size)
{
    GlyphRecord* g = font->outline;
    const int32_t n = g->pointCount;
    if (n < 7)
        return;
    // The seven points are the start, two controls, the joining point in the middle, two controls
    // and the end.
    const int32_t first = n - 7, middle = n - 4, last = n - 1;
    int32_t depth;
    // Only a flex whose ends share an x or a y has a depth that can be read off one axis; others
    // keep their curves.
    if (g->fontX[first] == g->fontX[last])
        depth = g->fontX[last] - g->fontX[middle];
    else if (g->fontY[first] == g->fontY[last])
        depth = g->fontY[last] - g->fontY[middle];
    else
        return;
    depth = depth < 0 ? -depth : depth;
    // With height 50 the limit is 500: a depth of 6 is straightened at size 40 (240) and stays
    // curved at size 100 (600).
    if (int64_t(depth) * size < int64_t(10) * height) {
        const int32_t x = g->fontX[last], y = g->fontY[last];
        // The end is read before the cut because the new point takes the place of an old one.
        // Dropping six points and adding the end leaves two of the seven.
        g->pointCount = int16_t(n - 6);
        Glyph_AddPoint(g, x, y, 1);
    }
}

void CallOtherSubr(Type1Font* font, StemHinter* hinter, int32_t size)
{
    if (!Need(font, 2))
        return;
    // The number is on top, the argument count beneath it and the arguments below that. Lowering
    // depth does not erase anything: the slots above it keep their values, and a later pop
    // operator brings them back by raising depth.
    const int32_t number = font->stack[font->depth - 1];
    const int32_t count = font->stack[font->depth - 2];
    font->depth = int16_t(font->depth - 2);
    if (count < 0 || count > font->depth) {
        font->stopped = 1;
        return;
    }
    switch (number) {
    case 1:
        font->flex = 1;
        font->flexCount = 0;
        // The start of the flex goes into the outline here. While flex is set, rmoveto only moves
        // the pen and leaves the contour open, and case 2 turns the pen positions into points.
        LineToCurrent(font);
        font->depth = int16_t(font->depth - count);
        break;
    case 2:
        if (font->flex) {
            const int32_t k = font->flexCount;
            // Call 0 marks the flex reference point, which is not part of the curve. Calls 1 to 6
            // add points, of which 3 and 6 are on the curve; with the start they make the seven
            // that StraightenFlex looks at.
            if (k >= 1 && k <= 6)
                AddPoint(font, font->x, font->y, uint8_t(k == 3 || k == 6));
            ++font->flexCount;
        }
        font->depth = int16_t(font->depth - count);
        break;
    case 0: {
        font->flex = 0;
        if (font->depth < 3) {
            font->stopped = 1;
            return;
        }
        font->depth = int16_t(font->depth - 3);
        // The height is the lowest of the three arguments; the other two, the end position, are
        // not needed because the pen is already there.
        const int32_t height = font->stack[font->depth];
        // Without a hinter the flex keeps its curves at every size.
        if (hinter)
            StraightenFlex(font, height, size);
        break;
    }
    case 3:
        // Hint replacement: the stems given next apply from here on; until then, none.
        if (hinter) {
            StemHinter::AddMarker(hinter, 0, font->outline->pointCount);
            StemHinter::AddMarker(hinter, 1, font->outline->pointCount);
        }
        // The argument stays in its slot for the next pop. In "4 1 3 callothersubr pop callsubr"
        // the 4 lies just above the lowered depth, pop uncovers it and callsubr runs subroutine 4.
        font->depth = int16_t(font->depth - count);
        break;
    case 12:
    case 13:
        font->depth = 0;
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: {
        static const int32_t kResults[] = {1, 2, 3, 4, 6};
        const int32_t k = kResults[number - 14];
        const int32_t masters = font->masters;
        // The blend takes k values of the first master, followed by masters - 1 differences for
        // each of them, so masters * k entries in all.
        const int32_t top = font->depth - masters * k;
        if (masters < 1 || top < 0 || top + masters * k > kType1StackSize) {
            font->stopped = 1;
            return;
        }
        for (int32_t i = 0; i < k; ++i) {
            int32_t v = font->stack[top + i];
            // The first master counts in full, so weights[0] is not used. With two masters, weight
            // 0.5 and the entries 100 200 10 20, the results are 105 and 210.
            for (int32_t j = 1; j < masters; ++j)
                v = Add(v, FixedMul(font->stack[top + k + i * (masters - 1) + (j - 1)], font->weights[j]));
            font->stack[top + i] = v;
        }
        // The results lie just above the new top, where k pop operators pick them up in order.
        font->depth = int16_t(top);
        break;
    }
    default:
        font->depth = int16_t(font->depth - count);
        break;
    }
    if (font->depth < 0 || font->depth > kType1StackSize)
        font->stopped = 1;
}

void Seac(Type1Font* font, int32_t asb, int32_t adx, int32_t ady, int32_t bchar, int32_t achar)
{
    (void)asb;
    const int32_t self = font->outline->glyphIndex;
    int32_t base = Type1Font::GlyphForStandardCode(font, uint16_t(bchar));
    int32_t accent = Type1Font::GlyphForStandardCode(font, uint16_t(achar));
    // A glyph that names itself has nothing to take from itself.
    if (base == self)
        base = font->glyphCount;
    if (accent == self)
        accent = font->glyphCount;
    // BuildGlyph works on this same font record and overwrites the metrics and the pen, so the
    // accented glyph's own values are kept aside and put back afterwards.
    const int32_t sbx = font->sbx, sby = font->sby, wx = font->wx, wy = font->wy;
    const int32_t x = font->x, y = font->y;
    int32_t a = 0;
    // While this is set a component's own seac is ignored, which keeps accented characters from
    // nesting.
    font->inSeac = 1;
    if (accent < font->glyphCount) {
        int16_t aw = 0, ah = 0;
        GlyphRecord* g = Type1Font::BuildGlyph(font, accent, &aw, &ah, nullptr, 0);
        // The accent is built to learn its real side bearing, which is used in place of asb; its
        // outline is released at once. It stays 0 when the accent is skipped.
        a = font->sbx;
        Glyph_Release(g);
    }
    if (base < font->glyphCount) {
        int16_t aw = 0, ah = 0;
        GlyphRecord* g = Type1Font::BuildGlyph(font, base, &aw, &ah, nullptr, 0);
        Glyph_Release(g);
    }
    font->inSeac = 0;
    font->sbx = sbx;
    font->sby = sby;
    font->wx = wx;
    font->wy = wy;
    font->x = x;
    font->y = y;
    GlyphRecord* g = font->outline;
    // The glyph becomes a composite: points drawn before seac are dropped, and the component list
    // replaces them.
    g->contourCount = -1;
    g->pointCount = 0;
    FontMemory_Free(font->memory, g->components);
    g->components = static_cast<int16_t*>(FontMemory_Alloc(font->memory, 64 * 2));
    g->componentCapacity = 64;
    int16_t* c = g->components;
    // Two records of four words follow, each with flags, a glyph number and an x and y offset. The
    // base sits at 0, 0.
    c[0] = 0x27;
    c[1] = int16_t(base);
    c[2] = 0;
    c[3] = 0;
    c[4] = 0x07;
    c[5] = int16_t(accent);
    // The accent's left edge must land at sbx + adx, and its own coordinates already contain its
    // bearing a. With adx 120, a 30 and sbx 50 the offset is 140, which puts the edge at 170. The
    // 64-bit steps cannot overflow before the cut to 16 bits.
    c[6] = int16_t(int64_t(adx) - (int64_t(a) - sbx));
    c[7] = int16_t(ady);
    g->componentLength = 8;
    font->stopped = 1;
}

} // namespace

// The operand stack, pen and stop flag live in font, so a subroutine works on its caller's values
// and only the read position is local. Nothing here resets stopped, depth or callBudget; they must
// be set before the outermost call.
void Type1RunCharstring(Type1Font* font, const uint8_t* bytes, int32_t length, int32_t depth, StemHinter* hinter,
                        int32_t size)
{
    int32_t i = 0;
    int32_t* s = font->stack;
    while (i < length && !font->stopped) {
        const uint8_t v = bytes[i++];
        if (v >= 32) {
            int32_t number;
            if (v <= 246) {
                // One byte covers -107 to 107: 32 gives -107, 139 gives 0 and 246 gives 107.
                number = int32_t(v) - 139;
            } else if (v <= 254) {
                if (i >= length) {
                    font->stopped = 1;
                    break;
                }
                const int32_t w = bytes[i++];
                // Two bytes continue where one ends: 247 0 is 108 and 250 255 is 1131, with 251 0
                // as -108 and 254 255 as -1131 on the other side.
                number = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
            } else {
                if (i + 4 > length) {
                    font->stopped = 1;
                    break;
                }
                // Byte 255 is followed by a 32-bit number, high byte first. The shifts are
                // unsigned so that a set top bit gives a negative number without overflow.
                number = int32_t(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                                 bytes[i + 3]);
                i += 4;
            }
            if (font->depth < kType1StackSize)
                s[font->depth++] = number;
            continue;
        }
        int32_t op = v;
        if (v == 12) {
            if (i >= length) {
                font->stopped = 1;
                break;
            }
            // Two-byte operators are moved to 100 and up, clear of the one-byte ones below 32: 12
            // 7 becomes 107.
            op = 100 + bytes[i++];
        }
        // Operators empty the stack when done unless their case says otherwise. Those that pass
        // values on, such as callsubr, div and pop, set this to false.
        bool clear = true;
        switch (op) {
        case 13: // hsbw
            if (!Need(font, 2))
                break;
            font->sbx = s[0];
            font->sby = 0;
            font->wx = s[1];
            font->wy = 0;
            // The pen starts at the side bearing point, and the first move is relative to it.
            font->x = font->sbx;
            font->y = 0;
            break;
        case 107: // sbw
            if (!Need(font, 4))
                break;
            font->sbx = s[0];
            font->sby = s[1];
            font->wx = s[2];
            font->wy = s[3];
            font->x = font->sbx;
            font->y = font->sby;
            break;
        case 21: // rmoveto
            if (!Need(font, 2))
                break;
            font->x = Add(font->x, s[0]);
            font->y = Add(font->y, s[1]);
            if (!font->flex)
                Glyph_EndContour(font->outline);
            break;
        case 22: // hmoveto
        case 4:  // vmoveto
            if (!Need(font, 1))
                break;
            if (op == 22)
                font->x = Add(font->x, s[0]);
            else
                font->y = Add(font->y, s[0]);
            if (!font->flex)
                Glyph_EndContour(font->outline);
            AddPoint(font, font->x, font->y, 1);
            break;
        case 5: // rlineto
            if (!Need(font, 2))
                break;
            LineToCurrent(font);
            font->x = Add(font->x, s[0]);
            font->y = Add(font->y, s[1]);
            AddPoint(font, font->x, font->y, 1);
            break;
        case 6: // hlineto
        case 7: // vlineto
            if (!Need(font, 1))
                break;
            LineToCurrent(font);
            if (op == 6)
                font->x = Add(font->x, s[0]);
            else
                font->y = Add(font->y, s[0]);
            AddPoint(font, font->x, font->y, 1);
            break;
        case 8: // rrcurveto
            if (!Need(font, 6))
                break;
            LineToCurrent(font);
            // Each pair is relative to the point before it. From 0, 0 the operands 10 20 30 40 50
            // 60 give controls at 10, 20 and 40, 60 and the end at 90, 120.
            AddPoint(font, Add(font->x, s[0]), Add(font->y, s[1]), 0);
            font->x = Add(font->x, Add(s[0], s[2]));
            font->y = Add(font->y, Add(s[1], s[3]));
            AddPoint(font, font->x, font->y, 0);
            font->x = Add(font->x, s[4]);
            font->y = Add(font->y, s[5]);
            AddPoint(font, font->x, font->y, 1);
            break;
        case 30: // vhcurveto
            if (!Need(font, 4))
                break;
            LineToCurrent(font);
            // This curve leaves vertically and arrives horizontally, so two of the six deltas are
            // zero and not stored. From 0, 0 the operands 10 20 30 40 give 0, 10, then 20, 40 and
            // the end at 60, 40.
            AddPoint(font, font->x, Add(font->y, s[0]), 0);
            font->y = Add(font->y, Add(s[0], s[2]));
            AddPoint(font, Add(font->x, s[1]), font->y, 0);
            font->x = Add(font->x, Add(s[1], s[3]));
            AddPoint(font, font->x, font->y, 1);
            break;
        case 31: // hvcurveto
            if (!Need(font, 4))
                break;
            LineToCurrent(font);
            // The mirrored case leaves horizontally and arrives vertically: the same operands give
            // 10, 0, then 30, 30 and the end at 30, 70.
            AddPoint(font, Add(font->x, s[0]), font->y, 0);
            font->x = Add(font->x, Add(s[0], s[1]));
            AddPoint(font, font->x, Add(font->y, s[2]), 0);
            font->y = Add(font->y, Add(s[2], s[3]));
            AddPoint(font, font->x, font->y, 1);
            break;
        case 9: // closepath
            // The pen stays where it is, so the next move counts from the last point drawn.
            Glyph_EndContour(font->outline);
            break;
        case 14: // endchar
            font->depth = 0;
            // The flag is shared, so endchar inside a subroutine ends the calling levels as well.
            font->stopped = 1;
            break;
        case 1: // hstem
        case 3: // vstem
            if (!Need(font, 2))
                break;
            RecordStem(font, hinter, op == 1 ? 1 : 0, s[0], s[1]);
            break;
        case 102: // hstem3
        case 101: // vstem3
            if (!Need(font, 6))
                break;
            for (int32_t k = 0; k < 3; ++k)
                RecordStem(font, hinter, op == 102 ? 1 : 0, s[2 * k], s[2 * k + 1]);
            break;
        case 100: // dotsection
            break;
        case 10: { // callsubr
            clear = false;
            if (!Need(font, 1))
                break;
            // Only the subroutine number is taken; the entries below it remain as operands for the
            // body.
            const int32_t n = s[--font->depth];
            const int32_t skip = font->lenIV > 0 ? font->lenIV : 0;
            // A call that cannot be made is passed over and the charstring goes on after it. An
            // offset of 0 marks an absent subroutine, and one no longer than its lenIV lead bytes
            // has nothing to run.
            if (n < 0 || n >= font->subrCount || depth > kMaxCallDepth || !font->subrs[n].offset ||
                int32_t(font->subrs[n].length) <= skip)
                break;
            // Calls are counted per glyph: subroutines that call others several times would
            // otherwise multiply the work level by level.
            if (font->callBudget <= 0) {
                font->stopped = 1;
                break;
            }
            --font->callBudget;
            const Type1SubrEntry& subr = font->subrs[n];
            Type1RunCharstring(font, font->text + subr.offset + skip, int32_t(subr.length) - skip, depth + 1, hinter,
                               size);
            break;
        }
        case 11: // return
            // Returning directly passes by the clearing step, so results of the subroutine stay on
            // the stack for its caller.
            return;
        case 112: // div
            clear = false;
            if (!Need(font, 2))
                break;
            if (s[font->depth - 1] == 0) {
                font->stopped = 1;
                break;
            }
            // The quotient is truncated, so 7 by 2 gives 3. It is formed in 64 bits because the
            // smallest int32 divided by -1 does not fit in 32.
            s[font->depth - 2] = int32_t(int64_t(s[font->depth - 2]) / s[font->depth - 1]);
            --font->depth;
            break;
        case 116: // callothersubr
            clear = false;
            CallOtherSubr(font, hinter, size);
            break;
        case 117: // pop
            clear = false;
            if (font->depth >= kType1StackSize) {
                font->stopped = 1;
                break;
            }
            // No value is copied: raising depth uncovers what callothersubr left in the slot.
            ++font->depth;
            break;
        case 133: // setcurrentpoint
            // The operands are not read. After a flex the pen has already reached the end through
            // the moves.
            LineToCurrent(font);
            break;
        case 106: // seac
            if (!Need(font, 5))
                break;
            if (font->inSeac)
                break;
            Seac(font, s[0], s[1], s[2], s[3], s[4]);
            break;
        default:
            clear = false;
            break;
        }
        if (clear)
            font->depth = 0;
    }
}

} // namespace ZoText
