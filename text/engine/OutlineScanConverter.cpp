/*
 * Turns scaled outlines, 64 units to a pixel, into one-bit or grey glyph images with their pixel
 * bounds. Create walks the contours, flattens curves into lines, and has Line store where they
 * cross pixel-centre rows and, when wanted, columns in sorted lists. Render takes the ink bounds
 * from those lists, sizes the image, fills the spans between crossings and, for one-bit images,
 * patches strokes that slipped between centres. Lists, pool and image hang off one ScanConverter,
 * so the calls go Create, Render, Delete. Lines must arrive in contour order, since lastX and
 * lastY carry the direction from one line to the next.
 */
#include "text/engine/OutlineScanConverter.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ZoText {

namespace {

constexpr int32_t kLargeOutline = 46339;
constexpr int32_t kCoordinateLimit = 1 << 24;

// Pixel k covers 64k to 64k + 63, so its centre has a remainder of 32. The mask works for negative
// values too: -32 is the centre of pixel -1.
bool OnCentre(int32_t v) { return (v & 63) == 32; }

// C++ division truncates toward zero, so a negative inexact quotient needs one less: -7 / 2 gives
// -3 and becomes -4.
int32_t FloorDiv(int64_t n, int64_t d) // d > 0
{
    int64_t q = n / d;
    if ((n % d != 0) && (n < 0))
        --q;
    return int32_t(q);
}

int32_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// Hands out crossings from the inline pool first, then from blocks sized by the outline's extent
// in pixels plus 256. When the block table is full, only the table of pointers is copied; the
// blocks stay put, so the next links and list heads already stored remain valid.
ScanCrossing* NewCrossing(ScanConverter* sc)
{
    if (sc->poolNext == sc->poolEnd) {
        const int32_t size = ((sc->yMax + sc->xMax - sc->yMin - sc->xMin) >> 6) + 256;
        if (sc->blockCount == sc->blockCapacity) {
            const int32_t capacity = sc->blockCapacity * 2;
            auto* table = static_cast<ScanCrossing**>(FontMemory_Alloc(sc->memory, uint32_t(capacity) * sizeof(void*)));
            std::memcpy(table, sc->blocks, size_t(sc->blockCount) * sizeof(void*));
            // The first table lies inside the converter itself and must not go to FontMemory_Free.
            if (sc->blocks != sc->inlineBlocks)
                FontMemory_Free(sc->memory, sc->blocks);
            sc->blocks = table;
            sc->blockCapacity = capacity;
        }
        auto* block = static_cast<ScanCrossing*>(FontMemory_Alloc(sc->memory, uint32_t(size) * sizeof(ScanCrossing)));
        sc->blocks[sc->blockCount++] = block;
        sc->poolNext = block;
        sc->poolEnd = block + size;
    }
    return sc->poolNext++;
}

// Into the sorted list at head, after the crossings of the same value.
void Insert(ScanConverter* sc, ScanCrossing** head, int32_t value)
{
    ScanCrossing* c = NewCrossing(sc);
    c->value = value;
    // The low bit of a value is the direction, so at one coordinate a falling crossing (even)
    // sorts before a rising one (odd). Spans relies on this ascending order.
    while (*head && (*head)->value <= value)
        head = &(*head)->next;
    c->next = *head;
    *head = c;
}

void AddRow(ScanConverter* sc, int32_t row, int32_t value)
{
    // A row outside the range has no list head, so its crossing is dropped rather than written
    // past the table.
    if (row >= sc->rowLow && row <= sc->rowHigh)
        Insert(sc, &sc->rows[row - sc->rowBase], value);
}

void AddColumn(ScanConverter* sc, int32_t column, int32_t value)
{
    if (column >= sc->columnLow && column <= sc->columnHigh)
        Insert(sc, &sc->columns[column - sc->columnBase], value);
}

bool LongLine(const ScanConverter* sc, int64_t dx, int64_t dy)
{
    // The large flag covers the whole outline, so ordinary outlines skip the test of the single
    // line.
    return sc->large && (std::llabs(dx) > kLargeOutline || std::llabs(dy) > kLargeOutline);
}

// Adds the crossings of one straight line. Each is stored as twice its coordinate plus a direction
// bit: 1 for a line going right (columns) or up (rows), 0 for the opposite. Spans turns that bit
// into a winding step.
void Line(ScanConverter* sc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (sc->wantColumns && x0 != x1) {
        const bool right = x1 > x0;
        const int32_t xs = right ? x0 : x1, ys = right ? y0 : y1;
        const int32_t xe = right ? x1 : x0, ye = right ? y1 : y0;
        // First and last column whose centre lies on the line, both ends included: from x 32 to
        // 100 that is columns 0 to 1, with centres 32 and 96.
        int32_t low = (xs - 32 + 63) >> 6, high = (xe - 32) >> 6;
        // A start on a centre was already counted by the line that ended there if that line moved
        // the same way, so it is left out. With lastX 0, a line from 32 to 100 adds column 1 only.
        // At a turning point both lines count it, which keeps the winding balanced.
        if (OnCentre(x0) && (right ? sc->lastX < x0 : sc->lastX > x0)) {
            if (right)
                ++low;
            else
                --high;
        }
        for (int32_t k = low; k <= high; ++k) {
            const int32_t cx = 64 * k + 32;
            const int32_t cy = ys + int32_t(int64_t(cx - xs) * (ye - ys) / (xe - xs));
            AddColumn(sc, k, 2 * cy + (right ? 1 : 0));
        }
    }
    if (y0 < y1) {
        int32_t low = (y0 - 32 + 63) >> 6;
        const int32_t high = (y1 - 32) >> 6;
        if (OnCentre(y0) && sc->lastY < y0)
            ++low;
        // The exact path rounds by direction: a rising line takes x upward, a falling one
        // downward. From (0,0) to (5,64) the centre at y 32 is met at 2.5, giving 3 on the way up
        // and 2 on the way down.
        const bool fixedPath = LongLine(sc, int64_t(x1) - x0, int64_t(y1) - y0);
        for (int32_t k = low; k <= high; ++k) {
            const int32_t cy = 64 * k + 32;
            const int32_t x = fixedPath ? x0 + FixedMul(x1 - x0, FixedDiv(cy - y0, y1 - y0))
                                        : x0 + CeilDiv(int64_t(cy - y0) * (x1 - x0), y1 - y0);
            AddRow(sc, k, 2 * x + 1);
        }
    } else if (y0 > y1) {
        const int32_t low = (y1 - 32 + 63) >> 6;
        // A falling line starts at its high end, so the crossing already counted by the previous
        // line is taken off there.
        int32_t high = (y0 - 32) >> 6;
        if (OnCentre(y0) && sc->lastY > y0)
            --high;
        const bool fixedPath = LongLine(sc, int64_t(x1) - x0, int64_t(y1) - y0);
        for (int32_t k = high; k >= low; --k) {
            const int32_t cy = 64 * k + 32;
            const int32_t x = fixedPath ? x0 + FixedMul(x1 - x0, FixedDiv(cy - y0, y1 - y0))
                                        : x1 + FloorDiv(int64_t(cy - y1) * (x0 - x1), y0 - y1);
            AddRow(sc, k, 2 * x);
        }
    } else if (OnCentre(y0) && x0 != x1) {
        // A level line along a row's centre has no single crossing. It adds a balanced pair, in at
        // its left end and out at its right, so the row covers the edge without changing the
        // winding beyond it.
        const int32_t k = (y0 - 32) >> 6;
        AddRow(sc, k, 2 * std::min(x0, x1) + 1);
        AddRow(sc, k, 2 * std::max(x0, x1));
    }
    // Updated only when the coordinate moved, so a vertical line between two others does not erase
    // the direction in which its x was reached; the same holds for lastY and level lines.
    if (x0 != x1)
        sc->lastX = x0;
    if (y0 != y1)
        sc->lastY = y0;
}

struct Point
{
    int32_t x, y;
};

// Midpoint with halves rounded up: 1 and 2 give 2. The shift keeps that direction for negative
// sums.
int32_t Half(int32_t a, int32_t b) { return (a + b + 1) >> 1; }

// Number of halvings needed, as each one cuts the deviation to a quarter. A deviation of 40 with
// flatness 2 goes 40, 10, 2, so the depth is 2 and the curve becomes four lines.
int32_t Depth(int32_t deviation, int32_t flatness)
{
    int32_t depth = 0;
    while (deviation > flatness) {
        deviation >>= 2;
        ++depth;
    }
    return depth;
}

// Flattens by repeated halving on an explicit stack. The depth is fixed once, from how far the
// curve's middle lies from the middle of its chord, so the pieces are not measured again.
void Quadratic(ScanConverter* sc, Point p0, Point p1, Point p2)
{
    const int32_t dx = std::abs((p0.x + p2.x - 2 * p1.x) >> 2);
    const int32_t dy = std::abs((p0.y + p2.y - 2 * p1.y) >> 2);
    struct Piece
    {
        Point a, b, c;
        int32_t depth;
    };
    Piece stack[64];
    int top = 0;
    stack[top++] = {p0, p1, p2, Depth(std::max(dx, dy), sc->flatness)};
    while (top > 0) {
        const Piece piece = stack[--top];
        // The stack bound ends the splitting early with a straight line, leaving room for the two
        // pushes below.
        if (piece.depth == 0 || top >= 62) {
            Line(sc, piece.a.x, piece.a.y, piece.c.x, piece.c.y);
            continue;
        }
        const Point l{Half(piece.a.x, piece.b.x), Half(piece.a.y, piece.b.y)};
        const Point r{Half(piece.b.x, piece.c.x), Half(piece.b.y, piece.c.y)};
        const Point m{(piece.a.x + 2 * piece.b.x + piece.c.x + 2) >> 2, (piece.a.y + 2 * piece.b.y + piece.c.y + 2) >> 2};
        // The second half goes in first so that the first half comes out next; Line needs the
        // pieces in contour order.
        stack[top++] = {m, r, piece.c, piece.depth - 1};
        stack[top++] = {piece.a, l, m, piece.depth - 1};
    }
}

// Distance on one axis between the curve's middle and its chord's middle, rounded. It can be 0 for
// an S-shaped curve: 0, 100, -100, 0 gives 0 although the curve bends both ways.
int32_t CubicDeviation(int32_t q0, int32_t q1, int32_t q2, int32_t q3) { return std::abs((3 * (q1 + q2 - q0 - q3) + 4) >> 3); }

struct Cubic4
{
    Point a, b, c, d;
};

void SplitCubic(const Cubic4& k, Cubic4* first, Cubic4* second)
{
    const auto one = [](int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t* out) {
        const int32_t p01 = Half(p0, p1), p12 = Half(p1, p2), p23 = Half(p2, p3);
        out[0] = p01;
        out[1] = Half(p01, p12);
        // The middle is computed straight from the four points, with one rounding instead of
        // three. Both halves use this same point, so they join without a gap.
        out[2] = (p0 + 3 * p1 + 3 * p2 + p3 + 4) >> 3;
        out[3] = Half(p12, p23);
        out[4] = p23;
    };
    int32_t xs[5], ys[5];
    one(k.a.x, k.b.x, k.c.x, k.d.x, xs);
    one(k.a.y, k.b.y, k.c.y, k.d.y, ys);
    *first = {k.a, {xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
    *second = {{xs[2], ys[2]}, {xs[3], ys[3]}, {xs[4], ys[4]}, k.d};
}

// Halves the curve once before choosing depths, since an S shape shows its bend only in the
// halves: 0, 100, -100, 0 measures 0 as a whole, but its first half 0, 50, 25, 0 measures 28. Each
// half is then flattened at its own depth.
void Cubic(ScanConverter* sc, Point p0, Point p1, Point p2, Point p3)
{
    const Cubic4 whole{p0, p1, p2, p3};
    // A quarter of the whole curve's deviation, which one halving would leave, serves as the lower
    // limit for both halves.
    const int32_t e0 = (std::max(CubicDeviation(p0.x, p1.x, p2.x, p3.x), CubicDeviation(p0.y, p1.y, p2.y, p3.y)) + 2) >> 2;
    Cubic4 halves[2];
    SplitCubic(whole, &halves[0], &halves[1]);
    for (const Cubic4& half : halves) {
        const int32_t d = std::max({e0, CubicDeviation(half.a.x, half.b.x, half.c.x, half.d.x),
                                    CubicDeviation(half.a.y, half.b.y, half.c.y, half.d.y)});
        struct Piece
        {
            Cubic4 curve;
            int32_t depth;
        };
        Piece stack[64];
        int top = 0;
        stack[top++] = {half, Depth(d, sc->flatness)};
        while (top > 0) {
            const Piece piece = stack[--top];
            if (piece.depth == 0 || top >= 62) {
                Line(sc, piece.curve.a.x, piece.curve.a.y, piece.curve.d.x, piece.curve.d.y);
                continue;
            }
            Cubic4 first, second;
            SplitCubic(piece.curve, &first, &second);
            stack[top++] = {second, piece.depth - 1};
            stack[top++] = {first, piece.depth - 1};
        }
    }
}

// Moves a contour start lying on a pixel centre in one coordinate so that the closing and the
// opening line count a crossing there once.
void AdjustStart(int32_t* v, int32_t* last, int32_t start, int32_t first, int32_t count, const uint8_t* onCurve)
{
    const int32_t s = start - first;
    // The point before the start, wrapping round within this contour only.
    const int32_t prev = first + (s + count - 1) % count;
    if (!OnCentre(v[start]))
        return;
    *last = v[prev];
    // After an off-curve point the last flattened piece is not known yet, so no direction can be
    // given. The start moves down a unit instead, 32 to 31, and Line's on-centre test no longer
    // applies there.
    if (!onCurve[prev]) {
        --v[start];
    } else if (v[prev] == v[start] && prev != first) {
        // The previous point sits on the same centre, so the one before it is looked at. If that
        // is on the curve and level with them too, the start is moved as well.
        const int32_t before = first + (prev - first + count - 1) % count;
        if (onCurve[before] && v[before] == v[start])
            --v[start];
    }
}

// Walks one contour of quadratic curves, where two off-curve points in a row imply an on-curve
// point midway. The start is the first point if it is on the curve, else the last, else the
// midpoint of the two. The walk ends by closing back to it.
void WalkQuadratic(ScanConverter* sc, int32_t first, int32_t last)
{
    const int32_t count = last - first + 1;
    int32_t* x = sc->x;
    int32_t* y = sc->y;
    const uint8_t* on = sc->onCurve;
    Point start;
    int32_t begin; // index of the first point visited after the start
    int32_t visits;
    bool closeToStart;
    if (on[first]) {
        AdjustStart(x, &sc->lastX, first, first, count, on);
        AdjustStart(y, &sc->lastY, first, first, count, on);
        start = {x[first], y[first]};
        begin = first + 1;
        visits = count - 1;
        closeToStart = true;
    } else if (on[last]) {
        // Moving the start off the centre also keeps the first line from consulting a lastX or
        // lastY left by the previous contour.
        if (OnCentre(x[last]))
            --x[last];
        if (OnCentre(y[last]))
            --y[last];
        start = {x[last], y[last]};
        begin = first;
        visits = count - 1;
        closeToStart = true;
    } else {
        // With no on-curve end, both points move by one, which moves their rounded midpoint by
        // exactly one.
        if (OnCentre(Half(x[last], x[first]))) {
            --x[last];
            --x[first];
        }
        if (OnCentre(Half(y[last], y[first]))) {
            --y[last];
            --y[first];
        }
        start = {Half(x[last], x[first]), Half(y[last], y[first])};
        begin = first;
        // The start is no point of the array here, so all points are visited; in the other cases
        // one of them is the start and is left out.
        visits = count;
        closeToStart = true;
    }
    Point current = start;
    bool pending = false;
    Point control{};
    for (int32_t k = 0; k < visits; ++k) {
        const int32_t i = begin + k <= last ? begin + k : begin + k - count;
        const Point p{x[i], y[i]};
        if (on[i]) {
            if (pending)
                Quadratic(sc, current, control, p);
            else
                Line(sc, current.x, current.y, p.x, p.y);
            current = p;
            pending = false;
        } else {
            if (pending) {
                // The implied on-curve point ends the waiting curve and begins the next, whose
                // control is the new point.
                const Point mid{Half(control.x, p.x), Half(control.y, p.y)};
                Quadratic(sc, current, control, mid);
                current = mid;
            }
            control = p;
            pending = true;
        }
    }
    if (closeToStart) {
        if (pending)
            Quadratic(sc, current, control, start);
        else
            Line(sc, current.x, current.y, start.x, start.y);
    }
}

// Walks one contour of cubic curves from its first on-curve point. An on-curve point gives a line;
// an off-curve one is taken with the next two as control, control and end.
void WalkCubic(ScanConverter* sc, int32_t first, int32_t last)
{
    const int32_t count = last - first + 1;
    int32_t* x = sc->x;
    int32_t* y = sc->y;
    const uint8_t* on = sc->onCurve;
    int32_t s = first;
    while (s <= last && !on[s])
        ++s;
    if (s > last)
        return; // no on-curve point: nothing to walk
    AdjustStart(x, &sc->lastX, s, first, count, on);
    AdjustStart(y, &sc->lastY, s, first, count, on);
    const auto at = [&](int32_t k) { return first + (s - first + k) % count; };
    Point current{x[s], y[s]};
    int32_t k = 1;
    // Step count wraps to the start itself, so the closing line or curve comes out of the same
    // loop.
    while (k <= count) {
        const int32_t i = at(k);
        // Fewer than two points remaining after an off-curve one cannot make a cubic; the contour
        // is then closed with a straight line to the start.
        if (on[i] || k + 2 > count) {
            const int32_t j = on[i] ? i : s;
            Line(sc, current.x, current.y, x[j], y[j]);
            current = {x[j], y[j]};
            if (!on[i])
                break;
            ++k;
        } else {
            const int32_t i2 = at(k + 1), i3 = at(k + 2);
            Cubic(sc, current, {x[i], y[i]}, {x[i2], y[i2]}, {x[i3], y[i3]});
            current = {x[i3], y[i3]};
            k += 3;
        }
    }
}

// Makes one empty list head per line from low to high, in the converter's own array when they fit,
// else from the font memory. Delete tells the two apart by comparing pointers.
ScanCrossing** Table(ScanConverter* sc, ScanCrossing** inlineHeads, int32_t low, int32_t high)
{
    const int32_t n = high - low + 1;
    ScanCrossing** heads = inlineHeads;
    if (n > kScanInlineLists)
        heads = static_cast<ScanCrossing**>(FontMemory_Alloc(sc->memory, uint32_t(n) * sizeof(void*)));
    std::memset(heads, 0, size_t(n) * sizeof(void*));
    return heads;
}

int32_t Centre(int32_t k) { return 64 * k + 32; }

// Crossings of list head whose coordinate lies within [from - 4, to + 4], up to 2.
int32_t CountBetween(const ScanCrossing* head, int32_t from, int32_t to)
{
    int32_t n = 0;
    // Stops at two, as Stub asks only whether there are at least two.
    for (const ScanCrossing* c = head; c && n < 2; c = c->next) {
        const int32_t v = c->value >> 1;
        if (v >= from - 4 && v <= to + 4)
            ++n;
    }
    return n;
}

// Null outside the range, so a neighbouring line without a list simply counts no crossings in
// Stub. The range may be narrower than the table after FindInkBounds, while rowBase keeps the
// indexing right.
const ScanCrossing* Row(const ScanConverter* sc, int32_t k)
{
    return k >= sc->rowLow && k <= sc->rowHigh ? sc->rows[k - sc->rowBase] : nullptr;
}

const ScanCrossing* Column(const ScanConverter* sc, int32_t k)
{
    return sc->columns && k >= sc->columnLow && k <= sc->columnHigh ? sc->columns[k - sc->columnBase] : nullptr;
}

// The gap between lines L and R on line k is a stub: nothing continues it on the next line
// or on the previous one. lines/across: rows and columns, or the other way round.
bool Stub(const ScanConverter* sc, bool alongRows, int32_t k, int32_t l, int32_t r, int32_t lowest, int32_t highest)
{
    const auto line = [&](int32_t i) { return alongRows ? Row(sc, i) : Column(sc, i); };
    const auto across = [&](int32_t i) { return alongRows ? Column(sc, i) : Row(sc, i); };
    // Looks for two crossings around the square between centres l and r on this line and the next:
    // on the next line, then on the two lines across. Fewer than two means the stroke ends here. A
    // neighbour outside the image is not tested.
    if (k + 1 < highest) {
        int32_t n = CountBetween(line(k + 1), Centre(l), Centre(r));
        if (n < 2)
            n += CountBetween(across(l), Centre(k), Centre(k + 1));
        if (n < 2)
            n += CountBetween(across(r), Centre(k), Centre(k + 1));
        if (n < 2)
            return true;
    }
    if (k - 1 >= lowest) {
        if (CountBetween(line(k - 1), Centre(l), Centre(r)) >= 2)
            return false;
        int32_t n = CountBetween(across(l), Centre(k - 1), Centre(k));
        if (n < 2)
            n += CountBetween(across(r), Centre(k - 1), Centre(k));
        if (n < 2)
            return true;
    }
    return false;
}

bool Bit(const ScanConverter* sc, int32_t column, int32_t row)
{
    // Rows count upward while the image is stored from the top, so row top - 1 is its first line.
    // Within a byte the leftmost pixel is the high bit: column 10 from the left is bit 0x20 of
    // byte 1.
    const uint8_t* line = sc->bitmap + size_t(sc->top - 1 - row) * size_t(sc->stride);
    const int32_t c = column - sc->left;
    return (line[c >> 3] >> (7 - (c & 7))) & 1;
}

void SetBit(ScanConverter* sc, int32_t column, int32_t row)
{
    uint8_t* line = sc->bitmap + size_t(sc->top - 1 - row) * size_t(sc->stride);
    const int32_t c = column - sc->left;
    line[c >> 3] = uint8_t(line[c >> 3] | (0x80 >> (c & 7)));
}

// Calls span(start value, end value) for each span of the list by the non-zero winding rule.
template <class tSpan>
void Spans(const ScanCrossing* c, tSpan&& span)
{
    int32_t winding = 0, start = 0;
    for (; c; c = c->next) {
        const int32_t before = winding;
        winding += (c->value & 1) ? 1 : -1;
        // Leaving zero opens a span whichever way the crossing goes, so outer contours may turn
        // either way. Steps +1, +1, -1, -1 give a single span from the first to the last, which
        // merges overlapping contours.
        if (before == 0)
            start = c->value;
        else if (winding == 0)
            span(start, c->value);
    }
}

void FillOneBit(ScanConverter* sc)
{
    for (int32_t k = sc->rowHigh; k >= sc->rowLow; --k) {
        if (k < sc->bottom || k >= sc->top)
            continue;
        Spans(sc->rows[k - sc->rowBase], [&](int32_t vs, int32_t ve) {
            // Lights the pixels whose centre lies in the span, both ends included. A span from x
            // 32 (value 65) to 96 (value 192) gives from 0 and to 2, so pixels 0 and 1. The
            // direction bit is too small to change either result.
            const int32_t from = std::max((vs + 62) >> 7, sc->left);
            const int32_t to = std::min((ve + 64) >> 7, sc->right);
            for (int32_t p = from; p < to; ++p)
                SetBit(sc, p, k);
        });
    }
}

uint8_t* GreyAt(ScanConverter* sc, int32_t column, int32_t row)
{
    return sc->bitmap + size_t(sc->top - 1 - row) * size_t(sc->stride) + size_t(column - sc->left);
}

// Highest, 3970, at half coverage 63 and falling to 1 at 0 and 126. It stays positive over that
// range, so the divisor in Combine cannot be zero.
int32_t Weight(int32_t v) { return 3970 - (63 - v) * (63 - v); }

// Average of two coverages that favours the one nearer the half: 0 and 126 give 63, while 126 and
// 63 also give 63, as the full one hardly weighs.
uint8_t Combine(int32_t a, int32_t u)
{
    const int32_t wa = Weight(a), wu = Weight(u);
    return uint8_t((a * wa + u * wu) / (wa + wu));
}

// Measures coverage from 0 to 126, two steps for each unit of a pixel's 63. The rows are done
// first, since the column pass blends its values into what they left.
void FillGrey(ScanConverter* sc)
{
    // Along the rows' centre lines.
    for (int32_t k = sc->rowLow; k <= sc->rowHigh; ++k) {
        if (k < sc->bottom || k >= sc->top)
            continue;
        Spans(sc->rows[k - sc->rowBase], [&](int32_t vs, int32_t ve) {
            const int32_t xs = vs >> 1, xe = ve >> 1;
            const int32_t p0 = xs >> 6, p1 = xe >> 6;
            if (p0 < sc->left || p1 >= sc->right)
                return;
            if (p0 == p1) {
                uint8_t* v = GreyAt(sc, p0, k);
                *v = uint8_t(std::min(126, *v + 2 * (xe - xs)));
                return;
            }
            // A span from x 80 to 200 gives pixel 1 the value 126 - 2 * 16 = 94, pixel 2 the full
            // 126 and pixel 3 the value 2 * 8 = 16. The last may be assigned, not added, because
            // spans run left to right and none has reached that pixel yet.
            uint8_t* v = GreyAt(sc, p0, k);
            *v = uint8_t(std::min(126, *v + 126 - 2 * (xs & 63)));
            for (int32_t p = p0 + 1; p < p1; ++p)
                *GreyAt(sc, p, k) = 126;
            *GreyAt(sc, p1, k) = uint8_t(2 * (xe & 63));
        });
    }
    if (!sc->columns)
        return;
    // Along the columns' centre lines: the ends of each vertical span.
    for (int32_t k = sc->columnLow; k <= sc->columnHigh; ++k) {
        if (k < sc->left || k >= sc->right)
            continue;
        Spans(sc->columns[k - sc->columnBase], [&](int32_t vs, int32_t ve) {
            const int32_t ys = vs >> 1, ye = ve >> 1;
            const int32_t p0 = ys >> 6, p1 = ye >> 6;
            if (p0 < sc->bottom || p1 >= sc->top)
                return;
            if (p0 == p1) {
                uint8_t* v = GreyAt(sc, k, p0);
                *v = Combine(*v, 2 * (ye - ys));
                return;
            }
            // Only the two end pixels are blended; those between them keep the value of the row
            // pass.
            uint8_t* v = GreyAt(sc, k, p0);
            *v = Combine(*v, 126 - 2 * (ys & 63));
            v = GreyAt(sc, k, p1);
            *v = Combine(*v, 2 * (ye & 63));
        });
    }
}

// Gives a pixel to spans too narrow to have met a centre. It reads the image, so it must run after
// FillOneBit.
void RowDropouts(ScanConverter* sc)
{
    const int32_t width = sc->right - sc->left;
    for (int32_t k = sc->rowLow; k <= sc->rowHigh; ++k) {
        if (k < sc->bottom || k >= sc->top)
            continue;
        Spans(sc->rows[k - sc->rowBase], [&](int32_t vs, int32_t ve) {
            const int32_t xs = vs >> 1, xe = ve >> 1;
            // A span of 64 units or more holds at least one centre and needs no help.
            if (xe - xs >= 64)
                return;
            // The two pixels whose centres enclose the span's middle, kept inside the image. For x
            // 40 to 60 they are 0 and 1; if either is lit, the stroke is already visible.
            const int32_t l = std::clamp(((xs + xe - 64) >> 7) - sc->left, 0, width - 1) + sc->left;
            const int32_t r = std::min(l - sc->left + 1, width - 1) + sc->left;
            if (Bit(sc, l, k) || Bit(sc, r, k))
                return;
            if (!sc->keepStubs && Stub(sc, true, k, l, r, sc->bottom, sc->top))
                return;
            int32_t at = xs;
            // Takes the middle of the span, with a tie on a pixel edge going toward the middle of
            // the ink. From 60 to 68 the result is 64, pixel 1, in the left half and 63, pixel 0,
            // in the right half.
            if (sc->centreChoice)
                at = (xs + xe + 1 - 3 * (xs > (sc->inkXMin + sc->inkXMax) / 2 ? 1 : 0)) >> 1;
            const int32_t p = std::clamp(at >> 6, sc->left, sc->right - 1);
            SetBit(sc, p, k);
            sc->rowDropoutUsed = true;
        });
    }
}

// The same patch for thin level strokes, along the columns. It runs after RowDropouts and so skips
// spans where that pass has already lit one of the two pixels.
void ColumnDropouts(ScanConverter* sc)
{
    if (!sc->columns)
        return;
    const int32_t height = sc->top - sc->bottom;
    for (int32_t k = sc->columnLow; k <= sc->columnHigh; ++k) {
        if (k < sc->left || k >= sc->right)
            continue;
        Spans(sc->columns[k - sc->columnBase], [&](int32_t vs, int32_t ve) {
            const int32_t ys = vs >> 1, ye = ve >> 1;
            if (ye - ys >= 64)
                return;
            const int32_t l = std::clamp(((ys + ye - 64) >> 7) - sc->bottom, 0, height - 1) + sc->bottom;
            const int32_t r = std::min(l - sc->bottom + 1, height - 1) + sc->bottom;
            if (Bit(sc, k, l) || Bit(sc, k, r))
                return;
            if (!sc->keepStubs && Stub(sc, false, k, l, r, sc->left, sc->right))
                return;
            int32_t at = ys;
            if (sc->centreChoice)
                at = (ys + ye + 1 - 3 * (ys > (sc->inkYMin + sc->inkYMax) / 2 ? 1 : 0)) >> 1;
            const int32_t p = std::clamp(at >> 6, sc->bottom, sc->top - 1);
            SetBit(sc, k, p);
            sc->columnDropoutUsed = true;
        });
    }
}

// The ink bounds from the lists, and the list ranges without their empty ends.
void FindInkBounds(ScanConverter* sc)
{
    // The ranges are narrowed once; further calls of Render reuse the result.
    if (sc->boundsKnown)
        return;
    sc->boundsKnown = true;
    bool any = false;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    const auto widen = [&](int32_t xa, int32_t xb, int32_t ya, int32_t yb) {
        if (!any) {
            xMin = xa, xMax = xb, yMin = ya, yMax = yb;
            any = true;
            return;
        }
        xMin = std::min(xMin, xa), xMax = std::max(xMax, xb);
        yMin = std::min(yMin, ya), yMax = std::max(yMax, yb);
    };
    // Only the limits move. The base stays, as the heads are still indexed from the original first
    // line. Without any crossing the low limit ends above the high one, which Render takes as
    // empty.
    while (sc->rowLow <= sc->rowHigh && !sc->rows[sc->rowLow - sc->rowBase])
        ++sc->rowLow;
    while (sc->rowHigh >= sc->rowLow && !sc->rows[sc->rowHigh - sc->rowBase])
        --sc->rowHigh;
    for (int32_t k = sc->rowLow; k <= sc->rowHigh; ++k) {
        const ScanCrossing* c = sc->rows[k - sc->rowBase];
        if (!c)
            continue;
        const ScanCrossing* end = c;
        while (end->next)
            end = end->next;
        // Lists are sorted, so the first and last crossings are the row's extremes. Rows give
        // exact x limits but y only at centres; the columns, when present, supply exact y limits.
        widen(c->value >> 1, end->value >> 1, Centre(k), Centre(k));
    }
    if (sc->columns) {
        while (sc->columnLow <= sc->columnHigh && !sc->columns[sc->columnLow - sc->columnBase])
            ++sc->columnLow;
        while (sc->columnHigh >= sc->columnLow && !sc->columns[sc->columnHigh - sc->columnBase])
            --sc->columnHigh;
        for (int32_t k = sc->columnLow; k <= sc->columnHigh; ++k) {
            const ScanCrossing* c = sc->columns[k - sc->columnBase];
            if (!c)
                continue;
            const ScanCrossing* end = c;
            while (end->next)
                end = end->next;
            widen(Centre(k), Centre(k), c->value >> 1, end->value >> 1);
        }
    }
    sc->inkXMin = xMin, sc->inkXMax = xMax, sc->inkYMin = yMin, sc->inkYMax = yMax;
}

} // namespace

ScanConverter* ScanConverter::Create(FontMemory* mem, int32_t contourCount, const int16_t* starts, const int16_t* ends,
                                     int32_t* x, int32_t* y, const uint8_t* onCurve, uint8_t mode, int16_t curveOrder,
                                     bool rowDropout, bool columnDropout, bool centreChoice, bool keepStubs,
                                     int32_t minimumFlatness, bool fineFlattening)
{
    auto* sc = static_cast<ScanConverter*>(FontMemory_GetScratch(mem, sizeof(ScanConverter), kScratchConverter));
    std::memset(static_cast<void*>(sc), 0, sizeof(ScanConverter));
    sc->memory = mem;
    // These pointers aim into the object itself, so a converter must not be copied or moved in
    // memory.
    sc->poolNext = sc->inlineCrossings;
    sc->poolEnd = sc->inlineCrossings + kScanInlineCrossings;
    sc->blocks = sc->inlineBlocks;
    sc->blockCapacity = kScanInlineBlocks;
    // The stub test reads rows and columns alike, so asking for either patch without keepStubs
    // turns on both, and with them the column lists.
    if (!keepStubs && (rowDropout || columnDropout))
        rowDropout = columnDropout = true;
    sc->rowDropout = rowDropout;
    sc->columnDropout = columnDropout;
    sc->keepStubs = keepStubs;
    sc->centreChoice = centreChoice;
    sc->mode = mode;
    // Base 2 or 4, raised by the caller's minimum and capped at 16: a minimum of 8 gives 8, one of
    // 40 gives 16.
    sc->flatness = std::min(std::max((fineFlattening || mode == 0) ? 2 : 4, minimumFlatness), 16);
    sc->wantColumns = fineFlattening || columnDropout || mode != 0;
    sc->contourCount = contourCount > 0 ? contourCount : 0;
    sc->starts = starts;
    sc->ends = ends;
    sc->x = x;
    sc->y = y;
    sc->onCurve = onCurve;
    sc->rows = sc->inlineRows;
    // High below low marks the ranges as empty, so an outline without points can still be rendered
    // and deleted.
    sc->rowLow = 0, sc->rowHigh = -1;
    sc->columnLow = 0, sc->columnHigh = -1;
    // The point count comes from the last contour's end, so the ends must rise.
    const int32_t points = sc->contourCount > 0 ? ends[sc->contourCount - 1] + 1 : 0;
    if (points <= 0)
        return sc;
    sc->xMin = sc->xMax = x[0];
    sc->yMin = sc->yMax = y[0];
    for (int32_t i = 1; i < points; ++i) {
        sc->xMin = std::min(sc->xMin, x[i]), sc->xMax = std::max(sc->xMax, x[i]);
        sc->yMin = std::min(sc->yMin, y[i]), sc->yMax = std::max(sc->yMax, y[i]);
    }
    // Past 2^24 units the pixel indexes and the crossing products no longer fit.
    if (sc->xMin < -kCoordinateLimit || sc->xMax > kCoordinateLimit || sc->yMin < -kCoordinateLimit ||
        sc->yMax > kCoordinateLimit)
        FontMemory_Fail(mem, kFontErrorOutOfMemory);
    sc->large = sc->xMax - sc->xMin > kLargeOutline || sc->yMax - sc->yMin > kLargeOutline;
    // One spare line at each side of the outline: y from 0 to 640 gives rows -1 to 11.
    sc->rowLow = (sc->yMin - 64) >> 6;
    sc->rowHigh = (sc->yMax + 64) >> 6;
    sc->rowBase = sc->rowLow;
    sc->rows = Table(sc, sc->inlineRows, sc->rowLow, sc->rowHigh);
    if (sc->wantColumns) {
        sc->columnLow = (sc->xMin - 64) >> 6;
        sc->columnHigh = (sc->xMax + 64) >> 6;
        sc->columnBase = sc->columnLow;
        sc->columns = Table(sc, sc->inlineColumns, sc->columnLow, sc->columnHigh);
    }
    int32_t first = 0;
    for (int32_t c = 0; c < sc->contourCount; ++c) {
        const int32_t last = ends[c];
        // A contour without points or with an end past the point count is skipped. Starts follow
        // from the previous end, not from the starts array.
        if (last >= first && last < points) {
            if (curveOrder == 3)
                WalkCubic(sc, first, last);
            else
                WalkQuadratic(sc, first, last);
        }
        first = last + 1;
    }
    return sc;
}

// Sets the pixel box and, unless only metrics are wanted, draws the image; returns the bytes per
// line. A margin of 1 adds a pixel on the left, 2 one at the bottom. Without ink, margin 0 gives
// an empty box and another margin a blank image.
int32_t ScanConverter::Render(ScanConverter* sc, bool metricsOnly, AllocateFn allocate, void* user, bool widen,
                              const uint8_t* levels, int32_t margin)
{
    FindInkBounds(sc);
    const bool empty = sc->rowLow > sc->rowHigh && sc->columnLow > sc->columnHigh;
    int32_t xMin = sc->inkXMin, yMin = sc->inkYMin;
    if (margin == 1)
        xMin -= 64;
    else if (margin == 2)
        yMin -= 64;
    if (empty && margin == 0) {
        sc->left = sc->right = sc->bottom = sc->top = 0;
    } else {
        sc->left = xMin >> 6;
        // The right and top limits are exclusive: ink reaching x 128 gives 3, so pixel 2 is still
        // inside.
        sc->right = (sc->inkXMax + 64) >> 6;
        sc->bottom = yMin >> 6;
        sc->top = (sc->inkYMax + 64) >> 6;
    }
    sc->left26 = xMin;
    sc->top26 = sc->inkYMax + 64;
    const int32_t width = sc->right - sc->left;
    const int32_t height = sc->top - sc->bottom;
    // Grey takes one byte a pixel; one-bit lines are packed to whole bytes, so 10 pixels take 2.
    sc->stride = sc->mode != 0 ? width : (width + 7) / 8;
    if (metricsOnly)
        return sc->stride;
    // Within the coordinate limit an image can still be far larger than any glyph is drawn;
    // it is refused before a byte of it is taken.
    if (width > kMaxGlyphImageSide || height > kMaxGlyphImageSide)
        FontMemory_Fail(sc->memory, kFontErrorOutOfMemory);
    const uint64_t wanted = uint64_t(height) * uint64_t(sc->stride);
    const uint32_t size = uint32_t(wanted);
    sc->bitmap = nullptr;
    if (allocate)
        sc->bitmap = static_cast<uint8_t*>(allocate(user, size));
    // Set when the callback is absent or returns null. The image then comes from scratch memory,
    // and Delete gives it back.
    sc->bitmapOwned = sc->bitmap == nullptr;
    if (!sc->bitmap)
        sc->bitmap = static_cast<uint8_t*>(FontMemory_GetScratch(sc->memory, size ? size : 1, kScratchImage));
    // The fills add to or combine with what is there, so the image must start at zero.
    std::memset(sc->bitmap, 0, size);
    if (empty)
        return sc->stride;
    if (sc->mode != 0) {
        FillGrey(sc);
        if (widen) {
            // Stretches 0 to 126 over the full byte: 126 becomes 252 + 3 = 255, and 63 becomes 126
            // + 1 = 127.
            for (uint32_t i = 0; i < size; ++i)
                sc->bitmap[i] = uint8_t(2 * sc->bitmap[i] + sc->bitmap[i] / 32);
        } else if (levels) {
            // The table is indexed by coverage, so it needs entries for 0 to 126.
            for (uint32_t i = 0; i < size; ++i)
                sc->bitmap[i] = levels[sc->bitmap[i]];
        }
        return sc->stride;
    }
    FillOneBit(sc);
    if (sc->rowDropout)
        RowDropouts(sc);
    if (sc->columnDropout)
        ColumnDropouts(sc);
    return sc->stride;
}

// Frees only what left the inline storage. The converter goes last, as the pointers and the inline
// tables live inside it.
void ScanConverter::Delete(ScanConverter* sc)
{
    if (!sc)
        return;
    FontMemory* mem = sc->memory;
    for (int32_t i = 0; i < sc->blockCount; ++i)
        FontMemory_Free(mem, sc->blocks[i]);
    if (sc->blocks != sc->inlineBlocks)
        FontMemory_Free(mem, sc->blocks);
    if (sc->rows != sc->inlineRows)
        FontMemory_Free(mem, sc->rows);
    if (sc->columns && sc->columns != sc->inlineColumns)
        FontMemory_Free(mem, sc->columns);
    if (sc->bitmap && sc->bitmapOwned)
        FontMemory_ReleaseScratch(mem, sc->bitmap, kScratchImage);
    FontMemory_ReleaseScratch(mem, sc, kScratchConverter);
}

} // namespace ZoText

namespace ZoText {

void cOutlineScanConverter::Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out)
{
    // The renderer hands over its own scaled points; contour starts on pixel centres may move by
    // a unit, which it does not read back.
    ScanConverter* sc = ScanConverter::Create(mem, in.contourCount, in.startPoints, in.endPoints, const_cast<int32_t*>(in.x),
                                              const_cast<int32_t*>(in.y), in.onCurve, in.level, in.curveOrder, in.dropoutA,
                                              in.dropoutB, in.rule1, in.rule2, in.minOversampling, false);
    out->rowBytes = ScanConverter::Render(sc, in.boundsOnly, nullptr, nullptr, in.greyDepth8, nullptr, 0);
    // Null when only bounds were asked for; Render returns before taking an image.
    out->image = sc->bitmap;
    out->imageOwned = sc->bitmap && sc->bitmapOwned;
    out->left = sc->left;
    out->right = sc->right;
    out->bottom = sc->bottom;
    out->top = sc->top;
    out->width = sc->right - sc->left;
    out->height = sc->top - sc->bottom;
    out->left26 = sc->left26;
    out->top26 = sc->top26;
    out->usedDropoutA = sc->rowDropoutUsed;
    out->usedDropoutB = sc->columnDropoutUsed;
    // Cleared before Delete, which would otherwise release the image just handed over.
    sc->bitmap = nullptr; // the renderer's now
    ScanConverter::Delete(sc);
}

IScanConverter* OutlineScanConverter()
{
    // Built on the first call and shared by every caller, who must not delete it.
    static cOutlineScanConverter converter;
    return &converter;
}

} // namespace ZoText
