/*
 * Turns the contours of an outline into filled stroke shapes by offsetting every segment by w to
 * both sides. StrokeOutline walks the contours, and StrokeContour sends each one's points in order
 * through StrokeCap and StrokeJoin, which append to the left and right lists of one StrokePath.
 * StrokePathToOutline then writes those lists to the result glyph, as a single contour for an open
 * path or two for a closed one. The joins must run in index order because the path carries the
 * last segment's normal from one vertex to the next. SnapOutlineEdges works separately, moving
 * nearly straight edges of an outline onto the pixel grid.
 */
#include "text/engine/OutlineStroker.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"

#include <cstdlib>
#include <cstring>

namespace ZoText {

namespace {

constexpr int32_t kInitialListRoom = 256;


// Length estimate of the joins: the larger magnitude plus half the smaller.
int64_t RoughLength(int64_t x, int64_t y)
{
    const int64_t a = std::llabs(x), b = std::llabs(y);
    return a > b ? a + b / 2 : b + a / 2;
}

// (dx, dy) scaled to length w: first by FixedDiv(2w, length of the doubled vector), then
// refined to w in eighths.
void ScaleToLength(int32_t dx, int32_t dy, int32_t w, int32_t* outX, int32_t* outY)
{
    // The vector is doubled here and multiplied by eight below so that the integer lengths lose
    // less to rounding. For (1, 1) and w = 5 the first pass gives (3, 3); g is then 34 and refine
    // gives (120 + 17) / 34 = 4, so the result is (4, 4). A zero vector has length 0, skips the
    // refinement and stays (0, 0).
    const int32_t length = ApproxLength(2 * dx, 2 * dy);
    const int32_t k = length ? FixedDiv(2 * w, length) : 0x10000;
    int32_t x = FixedMul(dx, k), y = FixedMul(dy, k);
    const int64_t g = ApproxLength(x * 8, y * 8);
    if (g >= 1) {
        const auto refine = [&](int32_t c) {
            const int64_t v = (8 * int64_t(w) * std::llabs(c) + g / 2) / g;
            return int32_t(c < 0 ? -v : v);
        };
        x = refine(x);
        y = refine(y);
    }
    *outX = x;
    *outY = y;
}

void Append(FontMemory* mem, StrokePointList* list, int32_t x, int32_t y, int32_t onCurve)
{
    if (list->count >= list->capacity) {
        // Growing by half plus 16 takes a full list of 256 to 400 and also works from an empty
        // list. The new block is obtained before the old one is released, so a throw from the
        // allocation leaves the list intact for FreePath.
        const int32_t capacity = list->count + list->count / 2 + 16;
        auto* points = static_cast<StrokePoint*>(FontMemory_Alloc(mem, uint32_t(capacity) * sizeof(StrokePoint)));
        if (list->points)
            std::memcpy(points, list->points, size_t(list->count) * sizeof(StrokePoint));
        FontMemory_Free(mem, list->points);
        list->points = points;
        list->capacity = capacity;
    }
    list->points[list->count++] = StrokePoint{int16_t(x), int16_t(y), int16_t(onCurve ? 1 : 0)};
}

void AddLeft(StrokePath* path, int32_t x, int32_t y, bool on) { Append(path->memory, &path->left, x, y, on); }
void AddRight(StrokePath* path, int32_t x, int32_t y, bool on) { Append(path->memory, &path->right, x, y, on); }

void AddSide(StrokePath* path, bool left, int32_t x, int32_t y, bool on)
{
    if (left)
        AddLeft(path, x, y, on);
    else
        AddRight(path, x, y, on);
}

void InitPath(StrokePath* path, FontMemory* mem)
{
    std::memset(path, 0, sizeof *path);
    path->memory = mem;
    path->left.points = static_cast<StrokePoint*>(FontMemory_Alloc(mem, kInitialListRoom * sizeof(StrokePoint)));
    path->left.capacity = kInitialListRoom;
    path->right.points = static_cast<StrokePoint*>(FontMemory_Alloc(mem, kInitialListRoom * sizeof(StrokePoint)));
    path->right.capacity = kInitialListRoom;
    // Vertex indexes start at 0, so -1 matches none and the first join has to compute its own
    // incoming normal.
    path->cachedIndex = -1;
}

void FreePath(StrokePath* path)
{
    FontMemory_Free(path->memory, path->left.points);
    FontMemory_Free(path->memory, path->right.points);
    path->left.points = path->right.points = nullptr;
}

void AddPointToGlyph(GlyphRecord* glyph, const StrokePoint& p) { Glyph_AddPoint(glyph, p.x, p.y, uint8_t(p.onCurve)); }

} // namespace

// Integer square root by two averaging steps, starting from the larger magnitude plus half the
// smaller. For (300, 400) the estimate 550 becomes 502 and then 500. The early returns keep e from
// being zero in the division.
int32_t ApproxLength(int32_t a, int32_t b)
{
    if (b == 0)
        return std::abs(a);
    if (a == 0)
        return std::abs(b);
    const int64_t aa = std::llabs(a), bb = std::llabs(b);
    const int64_t squares = aa * aa + bb * bb;
    const int64_t e = (aa > bb ? aa + bb / 2 : bb + aa / 2);
    const int64_t f = squares / e + e + 1;
    const int64_t half = f / 2 > 0 ? f / 2 : 1;
    return int32_t((squares / half + half + 1) / 2);
}

// Turns the direction a quarter turn counter-clockwise, so the result points to the left of
// travel: (10, 0) with w = 5 gives (0, 5).
void StrokeNormal(int32_t dx, int32_t dy, int32_t w, int32_t* outX, int32_t* outY) { ScaleToLength(-dy, dx, w, outX, outY); }

// Finds where the line P0P1 meets the line P2P3 and returns true only if the point lies within
// both segments. The point is written in either case, and StrokeJoin uses it as the miter tip even
// when the result is false.
bool IntersectSegments(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                       int32_t* outX, int32_t* outY)
{
    const int64_t d1x = int64_t(x1) - x0, d1y = int64_t(y1) - y0;
    const int64_t d2x = int64_t(x3) - x2, d2y = int64_t(y3) - y2;
    const int64_t r = d2x * d1y, w = d2y * d1x;
    // Parallel lines have no single crossing. The midpoint of P1 and P2 stands in, which for a
    // join lies between the two offset copies of the vertex.
    if (r == w) {
        *outX = (x1 + x2) / 2;
        *outY = (y1 + y2) / 2;
        return false;
    }
    const int64_t ex = int64_t(x2) - x0, ey = int64_t(y2) - y0;
    const int64_t numerator = ey * d1x - ex * d1y;
    // Parameters as 16.16 along P2P3 (t) and P0P1 (u), from 64-bit cross products.
    const int64_t denominator = r - w;
    // Nearly parallel lines give huge parameters: they are held to 32 bits.
    const auto clamp = [](int64_t v) { return v > 0x7FFFFFFF ? int64_t(0x7FFFFFFF) : v < -0x7FFFFFFF ? int64_t(-0x7FFFFFFF) : v; };
    const int64_t t = clamp((numerator * 65536) / denominator);
    // For (0,0)-(10,0) and (4,-4)-(4,12), t is 0.25 (16384) and u is 0.4, so the point is (4, 0)
    // and the result is true. The products below keep two extra bits, so adding 2 before the shift
    // rounds to the nearest unit.
    const int64_t u = clamp(((ex * d2y - ey * d2x) * 65536) / (w - r));
    *outX = int32_t(x2 + ((d2x * t * 4 / 65536 + 2) >> 2));
    *outY = int32_t(y2 + ((d2y * t * 4 / 65536 + 2) >> 2));
    return t >= 0 && t <= 0x10000 && u >= 0 && u <= 0x10000;
}

// (dx, dy) must point out of the stroke at the end (ex, ey). The points run from the left of that
// direction to its right, and both caps go into the left list: the start cap crosses from the
// path's right side to its left, the end cap crosses back, and the reversed right list completes
// the loop.
void StrokeCap(int32_t dx, int32_t dy, StrokePath* path, int32_t cap, int32_t ex, int32_t ey, int32_t w)
{
    int32_t h, l;
    ScaleToLength(dx, dy, w, &h, &l);
    switch (cap) {
    case kStrokeCapButt:
        AddLeft(path, ex - l, ey + h, true);
        AddLeft(path, ex + l, ey - h, true);
        break;
    case kStrokeCapRound:
        // One cubic whose control points lie w beyond the end. Its middle therefore reaches three
        // quarters of w past the end point.
        AddLeft(path, ex - l, ey + h, true);
        AddLeft(path, ex - l + h, ey + h + l, false);
        AddLeft(path, ex + l + h, ey + l - h, false);
        AddLeft(path, ex + l, ey - h, true);
        break;
    case kStrokeCapSquareHalf:
    case kStrokeCapSquare:
    case kStrokeCapSquareQuarter: {
        // The end is pushed out along the direction by w, or by half or a quarter of it, with 1 or
        // 2 added before the division for rounding: a component of 10 gives 10, 5 or 3.
        int32_t px = h, py = l;
        if (cap == kStrokeCapSquareHalf) {
            px = (h + 1) / 2;
            py = (l + 1) / 2;
        } else if (cap == kStrokeCapSquareQuarter) {
            px = (h + 2) / 4;
            py = (l + 2) / 4;
        }
        AddLeft(path, ex - l + px, ey + h + py, true);
        AddLeft(path, ex + l + px, ey - h + py, true);
        break;
    }
    default:
        break;
    }
}

// Adds the offset points of vertex V, between its neighbours P and N, to both lists. An off-curve
// vertex gets one off-curve point on each side, so the on/off pattern of the curves survives the
// offset.
void StrokeJoin(StrokePath* path, int32_t join, int32_t px, int32_t py, int32_t vx, int32_t vy, bool vertexOnCurve,
                int32_t vertexIndex, int32_t nx, int32_t ny, int32_t w)
{
    const int64_t inX = int64_t(vx) - px, inY = int64_t(vy) - py;
    const int64_t outX = int64_t(nx) - vx, outY = int64_t(ny) - vy;
    // The cross product of (P - V) and (V - N), the dot product of the two directions.
    const int64_t b = (-inX) * (-outY) - (-inY) * (-outX);
    const int64_t r = inX * outX + inY * outY;
    const int64_t x = RoughLength(inX, inY) * RoughLength(outX, outY);
    const int64_t absB = b < 0 ? -b : b;
    // When the turn is slight, one point per side along the normal of the chord P to N is enough.
    // With directions (80, 0) and (80, 8), absB is 640 and x / 8 is 840, so the turn counts as
    // straight. An off-curve vertex where the path nearly doubles back is treated alike, since its
    // offset lines would meet far away.
    if ((absB < x / 8 && r > 0) || (!vertexOnCurve && absB < x / 4 && r < 0)) {
        int32_t cx, cy;
        StrokeNormal(nx - px, ny - py, w, &cx, &cy);
        AddLeft(path, vx + cx, vy + cy, vertexOnCurve);
        AddRight(path, vx - cx, vy - cy, vertexOnCurve);
        // The outgoing segment's normal was not computed here, so the next vertex must not take
        // one from the cache.
        path->cachedIndex = -1;
        return;
    }
    int32_t ax, ay, bx, by;
    // The segment leaving one vertex enters the next, so its normal is stored under vertexIndex +
    // 1 and reused there.
    if (path->cachedIndex == vertexIndex) {
        ax = path->cachedNormalX;
        ay = path->cachedNormalY;
    } else {
        StrokeNormal(vx - px, vy - py, w, &ax, &ay);
    }
    StrokeNormal(nx - vx, ny - vy, w, &bx, &by);
    path->cachedNormalX = bx;
    path->cachedNormalY = by;
    path->cachedIndex = vertexIndex + 1;

    int32_t lx, ly, rx, ry;
    // With P (0,0), V (10,0), N (10,10) and w = 2 the normals are (0, 2) and (-2, 0). The left
    // offsets cross at (8, 2), within both segments; the right ones meet only when extended, at
    // (12, -2). The turn is to the left, so b is positive and left is the inner side.
    const bool leftWithin = IntersectSegments(px + ax, py + ay, vx + ax, vy + ay, vx + bx, vy + by, nx + bx, ny + by, &lx, &ly);
    const bool rightWithin = IntersectSegments(px - ax, py - ay, vx - ax, vy - ay, vx - bx, vy - by, nx - bx, ny - by, &rx, &ry);

    // The inner side: the right one when B <= 0.
    const bool innerLeft = b > 0;
    const int32_t si = innerLeft ? 1 : -1;
    const bool innerWithin = innerLeft ? leftWithin : rightWithin;
    // If a segment is too short for its offsets to cross, their meeting point may lie far from the
    // vertex, so an on-curve vertex gets both offset ends instead.
    if (innerWithin || !vertexOnCurve) {
        AddSide(path, innerLeft, innerLeft ? lx : rx, innerLeft ? ly : ry, vertexOnCurve);
    } else {
        AddSide(path, innerLeft, vx + si * ax, vy + si * ay, true);
        AddSide(path, innerLeft, vx + si * bx, vy + si * by, true);
    }

    const bool outerLeft = !innerLeft;
    const int32_t so = outerLeft ? 1 : -1;
    const int32_t mx = outerLeft ? lx : rx, my = outerLeft ? ly : ry;
    const int32_t o1x = vx + so * ax, o1y = vy + so * ay, o2x = vx + so * bx, o2y = vy + so * by;
    if (join == kStrokeJoinRound && vertexOnCurve) {
        // T at distance w from V towards M; the tangent there is perpendicular to V -> M.
        int32_t tx, ty;
        ScaleToLength(mx - vx, my - vy, w, &tx, &ty);
        const int32_t t0x = vx + tx, t0y = vy + ty;
        const int32_t t1x = t0x - ty, t1y = t0y + tx;
        int32_t c1x, c1y, c2x, c2y;
        // The control points are where the tangent at T cuts the two outer offset lines, so the
        // cubic leaves and enters along the segments' own directions.
        IntersectLines(px + so * ax, py + so * ay, o1x, o1y, t0x, t0y, t1x, t1y, &c1x, &c1y);
        IntersectLines(o2x, o2y, nx + so * bx, ny + so * by, t0x, t0y, t1x, t1y, &c2x, &c2y);
        AddSide(path, outerLeft, o1x, o1y, true);
        AddSide(path, outerLeft, c1x, c1y, false);
        AddSide(path, outerLeft, c2x, c2y, false);
        AddSide(path, outerLeft, o2x, o2y, true);
    } else if (join == kStrokeJoinBevel && vertexOnCurve) {
        AddSide(path, outerLeft, o1x, o1y, true);
        AddSide(path, outerLeft, o2x, o2y, true);
    } else if (join == kStrokeJoinMiter || ((join == kStrokeJoinRound || join == kStrokeJoinBevel) && !vertexOnCurve)) {
        const int64_t ddx = int64_t(mx) - vx, ddy = int64_t(my) - vy;
        // The miter limit: a tip more than 2w from the vertex is cut to a bevel, which happens for
        // turns beyond about 120 degrees. A right angle puts the tip at about 1.41w and keeps it.
        if (vertexOnCurve && ddx * ddx + ddy * ddy > 4 * int64_t(w) * w) {
            AddSide(path, outerLeft, o1x, o1y, true);
            AddSide(path, outerLeft, o2x, o2y, true);
        } else {
            AddSide(path, outerLeft, mx, my, vertexOnCurve);
        }
    }
}

// Compares each left point with the right point at the same fraction of the list and with the one
// half a list further on. With four points on each side, left 1 is measured against right 1 and
// right 3. Sides that run in step give the smaller proportional sum and so false, which makes the
// caller write the right side backwards; a tie gives true.
bool StrokePathPreferForward(const StrokePath* path)
{
    const int32_t nl = path->left.count, nr = path->right.count;
    if (nl == 0 || nr == 0)
        return true;
    int64_t proportional = 0, halfway = 0;
    for (int32_t i = 0; i < nl; ++i) {
        const StrokePoint& p = path->left.points[i];
        const StrokePoint& q = path->right.points[int32_t(int64_t(i) * nr / nl) % nr];
        const StrokePoint& h = path->right.points[int32_t((int64_t(i) * nr / nl + nr / 2) % nr)];
        proportional += std::abs(p.x - q.x) + std::abs(p.y - q.y);
        halfway += std::abs(p.x - h.x) + std::abs(p.y - h.y);
    }
    return proportional >= halfway;
}

void StrokePathToOutline(GlyphRecord* result, const StrokePath* path, bool open)
{
    for (int32_t i = 0; i < path->left.count; ++i)
        AddPointToGlyph(result, path->left.points[i]);
    // An open path is one loop: out along the left list, caps included, and back along the right.
    if (open) {
        for (int32_t i = path->right.count - 1; i >= 0; --i)
            AddPointToGlyph(result, path->right.points[i]);
        Glyph_EndContour(result);
        return;
    }
    Glyph_EndContour(result);
    if (StrokePathPreferForward(path)) {
        for (int32_t i = 0; i < path->right.count; ++i)
            AddPointToGlyph(result, path->right.points[i]);
    } else {
        // Written backwards, the second contour winds against the first, so under the non-zero
        // rule the area inside both cancels and only the band between them is filled.
        for (int32_t i = path->right.count - 1; i >= 0; --i)
            AddPointToGlyph(result, path->right.points[i]);
    }
    Glyph_EndContour(result);
}

void StrokeContour(const GlyphRecord* outline, int32_t index, GlyphRecord* result, int32_t w, int32_t join, int32_t cap,
                   bool open)
{
    const int32_t s = outline->startPoints[index];
    int32_t e = outline->endPoints[index];
    if (s < 0 || e >= outline->pointCount || e <= s)
        return;
    const int16_t* x = outline->fontX;
    const int16_t* y = outline->fontY;
    const uint8_t* on = outline->onCurve;
    // A repeated end point means the contour is closed, whatever the caller asked. Dropping it
    // avoids a zero-length segment at the seam; if fewer than two points remain, nothing is drawn.
    if (x[s] == x[e] && y[s] == y[e]) {
        open = false;
        --e;
        if (e <= s)
            return;
    }
    StrokePath path;
    InitPath(&path, outline->memory);
    try {
        // The start cap faces from the second point back through the first, out of the stroke. In
        // the closed case the first vertex joins the last point to the second, and the final join
        // below wraps to the start.
        if (open)
            StrokeCap(x[s] - x[s + 1], y[s] - y[s + 1], &path, cap, x[s], y[s], w);
        else
            StrokeJoin(&path, join, x[e], y[e], x[s], y[s], on[s] & 1, s, x[s + 1], y[s + 1], w);
        for (int32_t p = s + 1; p < e; ++p)
            StrokeJoin(&path, join, x[p - 1], y[p - 1], x[p], y[p], on[p] & 1, p, x[p + 1], y[p + 1], w);
        if (open)
            StrokeCap(x[e] - x[e - 1], y[e] - y[e - 1], &path, cap, x[e], y[e], w);
        else
            StrokeJoin(&path, join, x[e - 1], y[e - 1], x[e], y[e], on[e] & 1, e, x[s], y[s], w);
        StrokePathToOutline(result, &path, open);
    } catch (...) {
        FreePath(&path);
        throw;
    }
    FreePath(&path);
}

// Takes over outline on success: it is released and the returned glyph replaces it. If stroking a
// contour throws, only the new glyph is released and outline stays with the caller.
GlyphRecord* StrokeOutline(GlyphRecord* outline, int32_t w, int32_t join, int32_t cap, bool open)
{
    FontMemory* mem = outline->memory;
    const int32_t n = outline->pointCount;
    GlyphRecord* result = static_cast<GlyphRecord*>(FontMemory_Alloc(mem, sizeof(GlyphRecord)));
    std::memset(result, 0, sizeof(GlyphRecord));
    result->memory = mem;
    // Round caps and joins emit pairs of off-curve points, which need cubic contours.
    result->curveOrder = 3;
    Glyph_AllocatePoints(result, 0);
    const int32_t contours = outline->contourCount > 0 ? outline->contourCount : 0;
    // A closed contour yields two contours, an open one yields one, so twice the input count is
    // enough.
    Glyph_ReserveContours(result, 2 * contours);
    try {
        for (int32_t c = 0; c < contours; ++c)
            StrokeContour(outline, c, result, w, join, cap, open);
    } catch (...) {
        Glyph_Release(result);
        throw;
    }
    const int32_t m = result->pointCount;
    // The phantom points sit just past the counted points in both glyphs, so they move from n to
    // m, the new count. They must be copied before outline is released.
    for (int32_t p = 0; p < kGlyphPhantomPoints; ++p) {
        result->fontX[m + p] = outline->fontX[n + p];
        result->fontY[m + p] = outline->fontY[n + p];
        result->onCurve[m + p] = 1;
    }
    result->glyphIndex = outline->glyphIndex;
    result->xMin = outline->xMin;
    result->yMax = outline->yMax;
    Glyph_Release(outline);
    return result;
}

// Moves pairs of neighbouring points that differ by at most one unit on an axis, so that a stroke
// of half-width d centred on them fits the pixel grid. A zero scale leaves that axis alone and
// avoids dividing by it.
void SnapOutlineEdges(int32_t d, GlyphRecord* outline, int32_t scaleX, int32_t scaleY, bool forced)
{
    uint8_t slots[128];
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t scale = axis == 0 ? scaleX : scaleY;
        if (scale == 0)
            continue;
        int16_t* c = axis == 0 ? outline->fontX : outline->fontY;
        const int32_t e = FixedMul(2 * d, scale);
        const int32_t inv = FixedDiv(64, scale);
        if (!forced)
            std::memset(slots, 0, sizeof slots);
        // True if the scaled stroke width rounds to an even number of pixels: 100 is about 1.6
        // pixels, rounds to 2, and (100 - 32) & 64 is set. The centre line then belongs on a pixel
        // boundary, otherwise in the middle of a pixel.
        const bool even = e >= 32 && e <= 0x7FFFFFDF && ((e - 32) & 64);
        for (int32_t k = 0; k < outline->contourCount; ++k) {
            const int32_t s = outline->startPoints[k], last = outline->endPoints[k];
            if (s < 0 || last >= outline->pointCount || last < s)
                continue;
            for (int32_t p = s; p <= last; ++p) {
                const int32_t q = p == last ? s : p + 1;
                if (q == p || std::abs(int32_t(c[p]) - c[q]) > 1)
                    continue;
                const int32_t m = FixedMul(c[p], scale);
                // A position of 100 goes to 128 in the even case and to 96, the centre of its
                // pixel, in the odd one.
                const int32_t o = even ? int32_t((uint32_t(m) + 32u) & ~63u) : int32_t((uint32_t(m) & ~63u) + 32u);
                // Pixel positions wrap modulo 128, and adding 128 keeps negative ones in range:
                // pixel -1 uses slot 127. Unless forced, an edge moves only if its slot and both
                // neighbours are unmarked, so edges do not pile up on the same or adjacent pixels.
                const int32_t slot = ((o >> 6) % 128 + 128) % 128;
                const bool free = !slots[slot] && !slots[(slot + 1) % 128] && !slots[(slot + 127) % 128];
                if (forced || free) {
                    // inv is 64 font units per pixel over 64: inv x (o - m) / 64 units.
                    const int64_t units = int64_t(inv) * (int64_t(o) - m);
                    // Rounds to the nearest font unit, symmetrically for negative moves. At half a
                    // 1/64 pixel per unit, inv is 128; coordinate 200 scales to 100 with target
                    // 96, so units is -512 and the move -8, giving 192, which scales to 96. Both
                    // points take the same move, so the edge keeps its slant.
                    const int32_t move = int32_t(units >= 0 ? (units + 32) >> 6 : -((32 - units) >> 6));
                    c[p] = int16_t(c[p] + move);
                    if (q != p)
                        c[q] = int16_t(c[q] + move);
                }
                slots[slot] = 1;
            }
        }
    }
}

} // namespace ZoText
