// The Type 2 charstring interpreter of CFF fonts: 16.16 arithmetic on a 64-entry stack, points
// stored in whole font units. Stems are only counted, so that hint masks can be skipped; CFF
// glyphs are rendered unhinted. Transient-array and registry accesses outside their arrays, a
// blend without multiple-master data and a division by zero leave 0 and change nothing else.
#include "text/engine/CffFont.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"

namespace ZoText {

namespace {

// The index must lie inside both the fixed array and the length the font declares in
// buildCharLength, so a font that declares 4 entries can use indices 0 to 3 only.
bool InTransient(const CffFont* f, int32_t i) { return i >= 0 && i < kCffTransientSize && i < f->top.buildCharLength; }

// The registries of store and load: 0 the weight vector blend uses (one entry a master), 1 the
// normalised and 2 the user design vector; null for any other.
int32_t* Registry(CffFont* f, int32_t which, int32_t* size)
{
    // A store into registry 0 rewrites top.weights itself, so blends that run later see the new
    // weights. size tells the caller how many entries may be touched, and it is 0 whenever the
    // result is null.
    switch (which) {
    case 0: *size = f->top.masters; return f->top.weights;
    case 1: *size = kCffDesignVectorSize; return f->normalizedDesignVector;
    case 2: *size = kCffDesignVectorSize; return f->userDesignVector;
    default: *size = 0; return nullptr;
    }
}

} // namespace

namespace {

constexpr int32_t kOne = 0x10000;
// CallSubr and Type2RunCharstring call each other, so this limit bounds the native call stack. A
// glyph started at depth 0 can reach depth 9; a call that would go deeper is skipped.
constexpr int32_t kMaxDepth = 10;

// The shift rounds toward minus infinity, so -0.5 becomes -1. The pen keeps its fraction and only
// the stored point loses it: two steps of 1.5 give points at 1 and 3, with no error building up.
int32_t Whole(int32_t v) { return v >> 16; }

// Sums wrap rather than overflow: outside input decides them.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Move operators only change x and y and add no point. Each drawing operator therefore calls this
// first, while x and y still hold the position the path continues from.
void LineToCurrent(CffFont* f) { Glyph_LineTo(f->outline, Whole(f->x), Whole(f->y)); }

// Each pair of deltas is relative to the point before it, not to the start of the curve. The two
// control points are stored with flag 0 and the end point with flag 1, and the pen stays on the
// end point.
void Curve(CffFont* f, int32_t dxa, int32_t dya, int32_t dxb, int32_t dyb, int32_t dxc, int32_t dyc)
{
    GlyphRecord* g = f->outline;
    f->x = Add(f->x, dxa);
    f->y = Add(f->y, dya);
    Glyph_AddPoint(g, Whole(f->x), Whole(f->y), 0);
    f->x = Add(f->x, dxb);
    f->y = Add(f->y, dyb);
    Glyph_AddPoint(g, Whole(f->x), Whole(f->y), 0);
    f->x = Add(f->x, dxc);
    f->y = Add(f->y, dyc);
    Glyph_AddPoint(g, Whole(f->x), Whole(f->y), 1);
}

void Line(CffFont* f, int32_t dx, int32_t dy)
{
    f->x = Add(f->x, dx);
    f->y = Add(f->y, dy);
    Glyph_AddPoint(f->outline, Whole(f->x), Whole(f->y), 1);
}

// Takes the width from the bottom of the stack when the first clearing operator has one more
// argument than it uses; returns the index of the first argument.
int32_t TakeWidth(CffFont* f, bool hasWidth)
{
    // Only the first operator that asks can supply a width. Later ones get 0 back, so an extra
    // operand there counts as an ordinary argument.
    if (f->widthSeen)
        return 0;
    f->widthSeen = 1;
    if (hasWidth && f->depth > 0) {
        // nominalWidthX is in whole units while the operand is 16.16: nominal 500 with operand
        // 20.0 gives 520. Without a width operand f->width keeps the value it had before the run.
        f->width = Add(f->nominalWidthX, Whole(f->stack[0]));
        return 1;
    }
    return 0;
}

// A value pushed onto a full stack is dropped, and what is already there stays as it is.
void Push(CffFont* f, int32_t v)
{
    if (f->depth < kCffStackSize)
        f->stack[f->depth++] = v;
}

void CallSubr(CffFont* f, const CffIndex& index, int32_t bias, bool exists, int32_t depth)
{
    if (f->depth < 1)
        return;
    // The subroutine number is popped before any check, so a refused call still uses up its
    // operand. With a bias of 107, operand -107 selects entry 0. The 64-bit sum cannot wrap before
    // the range test.
    const int64_t n = int64_t(Whole(f->stack[--f->depth])) + bias;
    if (!exists || n < 0 || n >= int64_t(index.count) || depth + 1 >= kMaxDepth)
        return;
    // Calls are counted per glyph: subroutines that call others several times would otherwise
    // multiply the work level by level.
    if (f->callBudget <= 0)
        return;
    --f->callBudget;
    // An entry ends where the next one starts, so entry n needs offsets n and n + 1. Equal or
    // reversed offsets mean an empty entry, and nothing is run.
    const uint32_t start = index.offsets[n], end = index.offsets[n + 1];
    if (end <= start)
        return;
    Type2RunCharstring(f, index.dataBase + start, end - start, depth + 1);
}

} // namespace

// Runs one charstring or subroutine over the state in f. Operand stack, pen, stem count and width
// are shared by all nesting levels, which is how operands reach a subroutine and results come
// back. The parameter depth is the call nesting; f->depth is the number of operands on the stack.
void Type2RunCharstring(CffFont* f, uint32_t offset, uint32_t length, int32_t depth)
{
    const uint8_t* d = f->data;
    uint32_t at = offset;
    const uint32_t end = offset + length;
    // The second test catches an offset plus length that wraps around 32 bits and would otherwise
    // look like a small, valid end.
    if (end > f->limit || end < offset)
        return;
    int32_t* s = f->stack;
    while (at < end) {
        const uint8_t v = d[at++];
        // 28 is the one byte below 32 that starts a number; the others are operators.
        if (v >= 32 || v == 28) {
            int32_t number;
            if (v == 28) {
                if (at + 2 > end)
                    return;
                // A signed 16-bit whole number: bytes FF 9C give -100. The shift is done unsigned,
                // so no negative value is shifted left.
                number = int32_t(uint32_t(int16_t(d[at] << 8 | d[at + 1])) << 16);
                at += 2;
            } else if (v <= 246) {
                // One byte covers -107 to 107: 32 gives -107, 139 gives 0 and 246 gives 107.
                number = (v - 139) * kOne;
            } else if (v <= 254) {
                if (at >= end)
                    return;
                const int32_t w = d[at++];
                // Two bytes cover 108 to 1131 and the same range below zero: 247 0 gives 108, 250
                // 255 gives 768 + 255 + 108 = 1131, and 251 0 gives -108.
                number = (v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108) * kOne;
            } else {
                if (at + 4 > end)
                    return;
                // These four bytes are already 16.16, so they are not scaled: 00 01 80 00 is 1.5.
                number = int32_t(uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3]);
                at += 4;
            }
            Push(f, number);
            continue;
        }
        int32_t op = v;
        if (v == 12) {
            if (at >= end)
                return;
            // Two-byte operators are mapped above 1200 so that one switch serves both kinds: 12
            // followed by 35 becomes 1235.
            op = 1200 + d[at++];
        }
        // n is the operand count before the operator runs. Cases that pop through f->depth still
        // index their operands by n.
        const int32_t n = f->depth;
        switch (op) {
        case 1:
        case 3:
        case 18:
        case 23: {
            // Stem operands come in pairs, so an odd count reveals a width: five operands are a
            // width and two stems.
            const int32_t first = TakeWidth(f, (n & 1) != 0);
            f->stems += (n - first) / 2;
            f->depth = 0;
            break;
        }
        case 19:
        case 20: {
            const int32_t first = TakeWidth(f, (n & 1) != 0);
            const int32_t args = n - first;
            // Operands left in front of a mask are stems given without an operator of their own.
            // They must be counted before the mask is skipped, because its length depends on the
            // total.
            if (args > 0)
                f->stems += (args + 1) / 2;
            // The mask has one bit per stem, rounded up to whole bytes: 9 stems take 2 bytes. With
            // a wrong stem count the rest of the mask would be read as operators.
            at += uint32_t(f->stems + 7) / 8;
            f->depth = 0;
            break;
        }
        case 21:
        case 22:
        case 4: {
            // Operator 21 uses two arguments, 4 and 22 use one; anything more on the first such
            // operator is the width.
            const int32_t first = TakeWidth(f, n > (op == 21 ? 2 : 1));
            // A move ends the contour in progress. This has to come before the pen changes, and
            // the next drawing operator sets open again.
            if (f->open) {
                Glyph_EndContour(f->outline);
                f->open = 0;
            }
            if (op == 21) {
                if (n - first >= 2) {
                    f->x = Add(f->x, s[first]);
                    f->y = Add(f->y, s[first + 1]);
                }
            } else if (n - first >= 1) {
                (op == 22 ? f->x : f->y) = Add(op == 22 ? f->x : f->y, s[first]);
            }
            f->depth = 0;
            break;
        }
        case 5:
            LineToCurrent(f);
            f->open = 1;
            // An odd operand at the end has no partner and is ignored.
            for (int32_t i = 0; i + 1 < n; i += 2)
                Line(f, s[i], s[i + 1]);
            f->depth = 0;
            break;
        case 6:
        case 7: {
            LineToCurrent(f);
            f->open = 1;
            bool horizontal = op == 6;
            // Each operand is one line, and the axis flips after each: 10 20 30 with operator 6
            // draws (10, 0), (0, 20), (30, 0).
            for (int32_t i = 0; i < n; ++i, horizontal = !horizontal)
                horizontal ? Line(f, s[i], 0) : Line(f, 0, s[i]);
            f->depth = 0;
            break;
        }
        case 8:
            LineToCurrent(f);
            f->open = 1;
            for (int32_t i = 0; i + 5 < n; i += 6)
                Curve(f, s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            f->depth = 0;
            break;
        case 24: {
            LineToCurrent(f);
            f->open = 1;
            int32_t i = 0;
            // The loop always leaves two operands for the closing line: 14 operands give curves
            // from 0 and 6, then a line from 12.
            for (; i + 6 + 2 <= n; i += 6)
                Curve(f, s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            if (i + 1 < n)
                Line(f, s[i], s[i + 1]);
            f->depth = 0;
            break;
        }
        case 25: {
            LineToCurrent(f);
            f->open = 1;
            int32_t i = 0;
            // Lines are drawn until six operands remain for the closing curve: with 10 operands,
            // lines use 0 to 3 and the curve 4 to 9.
            for (; n - i > 6 && i + 1 < n; i += 2)
                Line(f, s[i], s[i + 1]);
            if (i + 5 < n)
                Curve(f, s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            f->depth = 0;
            break;
        }
        case 26:
        case 27: {
            LineToCurrent(f);
            f->open = 1;
            int32_t i = 0;
            int32_t extra = 0;
            // An odd count means one leading delta for the other axis. It bends the start of the
            // first curve only, so it is cleared after use.
            if (n & 1)
                extra = s[i++];
            for (; i + 3 < n; i += 4) {
                if (op == 26)
                    Curve(f, extra, s[i], s[i + 1], s[i + 2], 0, s[i + 3]);
                else
                    Curve(f, s[i], extra, s[i + 1], s[i + 2], s[i + 3], 0);
                extra = 0;
            }
            f->depth = 0;
            break;
        }
        case 30:
        case 31: {
            LineToCurrent(f);
            f->open = 1;
            bool vertical = op == 30;
            for (int32_t i = 0; i + 3 < n; i += 4, vertical = !vertical) {
                // Curves start alternately vertical and horizontal and end on the other axis. A
                // single operand left after the last curve is its missing end delta: with 9
                // operands the second curve takes s[8], and the first takes 0.
                const int32_t last = n - (i + 4) == 1 ? s[i + 4] : 0;
                if (vertical)
                    Curve(f, 0, s[i], s[i + 1], s[i + 2], s[i + 3], last);
                else
                    Curve(f, s[i], 0, s[i + 1], s[i + 2], last, s[i + 3]);
            }
            f->depth = 0;
            break;
        }
        case 1235: // flex
            LineToCurrent(f);
            f->open = 1;
            // The two curves are drawn whatever the flex depth, so a thirteenth operand is not
            // read.
            if (n >= 12) {
                Curve(f, s[0], s[1], s[2], s[3], s[4], s[5]);
                Curve(f, s[6], s[7], s[8], s[9], s[10], s[11]);
            }
            f->depth = 0;
            break;
        case 1234: // hflex
            LineToCurrent(f);
            f->open = 1;
            if (n >= 7) {
                Curve(f, s[0], 0, s[1], s[2], s[3], 0);
                // The second curve undoes the vertical step s[2] of the first, so the pen returns
                // to its starting y.
                Curve(f, s[4], 0, s[5], int32_t(0u - uint32_t(s[2])), s[6], 0);
            }
            f->depth = 0;
            break;
        case 1236: // hflex1
            LineToCurrent(f);
            f->open = 1;
            if (n >= 9) {
                Curve(f, s[0], s[1], s[2], s[3], s[4], 0);
                // The last vertical delta is the negated sum of the earlier ones, which brings y
                // back to the start: steps 5, 10 and -3 give -12.
                Curve(f, s[5], 0, s[6], s[7], s[8], int32_t(0u - uint32_t(Add(Add(s[1], s[3]), s[7]))));
            }
            f->depth = 0;
            break;
        case 1237: // flex1
            LineToCurrent(f);
            f->open = 1;
            if (n >= 11) {
                int32_t dx = 0, dy = 0;
                for (int32_t i = 0; i < 10; i += 2) {
                    dx = Add(dx, s[i]);
                    dy = Add(dy, s[i + 1]);
                }
                // The sum of the first five deltas decides what s[10] means. For (100, 5) it is
                // the last x step and y gets -5, back to the starting y; for a taller or equal sum
                // the axes swap. The 64-bit negation keeps the smallest 32-bit value from
                // overflowing.
                const bool wide = (dx < 0 ? -int64_t(dx) : dx) > (dy < 0 ? -int64_t(dy) : dy);
                Curve(f, s[0], s[1], s[2], s[3], s[4], s[5]);
                Curve(f, s[6], s[7], s[8], s[9], wide ? s[10] : int32_t(0u - uint32_t(dx)), wide ? int32_t(0u - uint32_t(dy)) : s[10]);
            }
            f->depth = 0;
            break;
        case 10:
            CallSubr(f, f->localSubrs, f->localBias, f->hasLocalSubrs != 0, depth);
            break;
        case 29:
            CallSubr(f, f->globalSubrs, f->globalBias, true, depth);
            break;
        // This ends the current level only; the caller goes on after its call operator.
        case 11:
            return;
        case 14:
            TakeWidth(f, (n & 1) != 0);
            f->depth = 0;
            break;
        case 16: { // blend
            if (n < 1)
                break;
            // The count is popped even when the checks below reject the blend; the other operands
            // then stay as they are.
            const int32_t count = Whole(s[--f->depth]);
            const int32_t k = f->top.masters;
            const int32_t needed = count * k;
            if (k < 2 || count < 0 || needed > f->depth)
                break;
            const int32_t baseAt = f->depth - needed;
            for (int32_t i = 0; i < count; ++i) {
                int32_t value = s[baseAt + i];
                // The stack holds count base values, then one group of count deltas for each
                // further master. With two masters and weights[1] at 0.5, base 100 and delta 20
                // give 110. weights[0] is not read, as the base counts in full.
                for (int32_t j = 1; j < k; ++j)
                    value = Add(value, FixedMul(f->top.weights[j], s[baseAt + count + (j - 1) * count + i]));
                s[baseAt + i] = value;
            }
            f->depth = baseAt + count;
            break;
        }
        case 1200:
            break;
        case 1203:
        case 1204:
            if (n >= 2) {
                // Any nonzero operand is true, even a fraction; the result is 1.0 or 0.
                const bool a = s[n - 2] != 0, b = s[n - 1] != 0;
                s[n - 2] = (op == 1203 ? (a && b) : (a || b)) ? kOne : 0;
                --f->depth;
            }
            break;
        case 1205:
            if (n >= 1)
                s[n - 1] = s[n - 1] == 0 ? kOne : 0;
            break;
        case 1209:
            if (n >= 1 && s[n - 1] < 0)
                s[n - 1] = int32_t(0u - uint32_t(s[n - 1]));
            break;
        case 1214:
            if (n >= 1)
                s[n - 1] = int32_t(0u - uint32_t(s[n - 1]));
            break;
        case 1210:
        case 1211:
        case 1224:
        case 1212:
        case 1215:
            if (n >= 2) {
                const int32_t a = s[n - 2], b = s[n - 1];
                int32_t r = 0;
                switch (op) {
                case 1210: r = int32_t(uint32_t(a) + uint32_t(b)); break;
                case 1211: r = int32_t(uint32_t(a) - uint32_t(b)); break;
                case 1224: r = FixedMul(a, b); break;
                case 1212: r = b == 0 ? 0 : FixedDiv(a, b); break;
                default: r = a == b ? kOne : 0; break;
                }
                s[n - 2] = r;
                --f->depth;
            }
            break;
        case 1226: // sqrt
            if (n >= 1 && s[n - 1] > 0) {
                const int32_t value = s[n - 1];
                int32_t r = value;
                // Newton's method starting from the value itself: 4.0 goes to 2.5, 2.05 and on
                // toward 2.0. It stops when the estimate no longer changes, or after ten steps.
                // The sum is 64-bit so it cannot overflow.
                for (int32_t step = 0; step < 10; ++step) {
                    const int32_t next = int32_t((int64_t(FixedDiv(value, r)) + r + 1) / 2);
                    if (next == r || next <= 0)
                        break;
                    r = next;
                }
                s[n - 1] = r;
            } else if (n >= 1) {
                s[n - 1] = 0;
            }
            break;
        case 1218: // drop
            if (n >= 1)
                --f->depth;
            break;
        case 1227: // dup
            if (n >= 1)
                Push(f, s[n - 1]);
            break;
        case 1228: // exch
            if (n >= 2) {
                const int32_t t = s[n - 1];
                s[n - 1] = s[n - 2];
                s[n - 2] = t;
            }
            break;
        case 1229: // index
            if (n >= 1) {
                int32_t i = Whole(s[n - 1]);
                if (i < 0)
                    i = 0;
                // The result replaces the index in its place. For 5 7 9 with index 1 it is 7; an
                // index below the bottom of the stack gives 0.
                s[n - 1] = i < n - 1 ? s[n - 2 - i] : 0;
            }
            break;
        case 1230: // roll
            if (n >= 2) {
                const int32_t count = Whole(s[n - 2]);
                int32_t shift = Whole(s[n - 1]);
                f->depth -= 2;
                if (count > 0 && count <= f->depth) {
                    int32_t* base = s + f->depth - count;
                    // Reducing the shift first keeps the loop under count rounds and turns a
                    // negative shift into a positive one: with count 3, -1 becomes 2. Rolling 1 2
                    // 3 by 1 gives 3 1 2.
                    shift %= count;
                    if (shift < 0)
                        shift += count;
                    for (int32_t r = 0; r < shift; ++r) {
                        const int32_t last = base[count - 1];
                        for (int32_t i = count - 1; i > 0; --i)
                            base[i] = base[i - 1];
                        base[0] = last;
                    }
                }
            }
            break;
        case 1220: // put
            if (n >= 2) {
                // The index is on top and the value below it. Both are popped even when the index
                // is out of range.
                const int32_t i = Whole(s[n - 1]);
                if (InTransient(f, i))
                    f->transient[i] = s[n - 2];
                f->depth -= 2;
            }
            break;
        case 1221: // get
            if (n >= 1) {
                const int32_t i = Whole(s[n - 1]);
                s[n - 1] = InTransient(f, i) ? f->transient[i] : 0;
            }
            break;
        case 1222: // ifelse
            if (n >= 4) {
                // Keeps the first value when the third operand is not greater than the fourth: 5 6
                // 1 2 leaves 5, and 5 6 2 1 leaves 6.
                s[n - 4] = s[n - 2] <= s[n - 1] ? s[n - 4] : s[n - 3];
                f->depth -= 3;
            }
            break;
        case 1223: { // random
            f->seed = uint16_t(f->seed * 58653u + 13849u);
            const uint32_t mixed = (f->seed ^ uint32_t(f->x) ^ uint32_t(f->y) ^ uint32_t(f->depth)) & 0xFFFF;
            // The mixed value is 0 to 65535, so adding 1 gives a 16.16 result above 0 and up to
            // 1.0. The sequence depends only on the seed, pen and stack depth, so equal state
            // gives equal results.
            Push(f, int32_t(mixed) + 1);
            break;
        }
        case 1208: { // store: reg j i count, transient entries from i into the registry from j
            if (n >= 4) {
                int32_t size = 0;
                int32_t* registry = Registry(f, Whole(s[n - 4]), &size);
                const int32_t j = Whole(s[n - 3]), i = Whole(s[n - 2]), count = Whole(s[n - 1]);
                // Each entry is checked on its own, so a range that lies partly outside still
                // copies the part that fits. The limits on k bound the loop whatever count says.
                for (int32_t k = 0; registry && k < count && k < kCffTransientSize; ++k)
                    if (InTransient(f, i + k) && j + k >= 0 && j + k < size)
                        registry[j + k] = f->transient[i + k];
            }
            // With too few operands nothing is copied and the stack is emptied.
            f->depth = n >= 4 ? n - 4 : 0;
            break;
        }
        case 1213: { // load: reg j count, the registry from its start into transient entries from j
            if (n >= 3) {
                int32_t size = 0;
                const int32_t* registry = Registry(f, Whole(s[n - 3]), &size);
                const int32_t j = Whole(s[n - 2]), count = Whole(s[n - 1]);
                for (int32_t k = 0; registry && k < count && k < size; ++k)
                    if (InTransient(f, j + k))
                        f->transient[j + k] = registry[k];
            }
            f->depth = n >= 3 ? n - 3 : 0;
            break;
        }
        // An unknown operator clears the stack, so its operands are not taken for those of the
        // next one.
        default:
            f->depth = 0;
            break;
        }
    }
}

} // namespace ZoText
