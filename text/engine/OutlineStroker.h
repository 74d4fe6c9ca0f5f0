#pragma once
// The outline stroker and the edge snapper of stroke-font glyphs. Glyphs of the stroke-font
// encoding are centre lines: the stroker turns each contour into the outline of a pen stroke of
// half width w (offset points on both sides of every vertex with miter, round or bevel joins,
// caps on open contours), and the snapper moves horizontal and vertical edges onto the pixel
// grid or onto pixel centres. Coordinates are font units (the glyph record's 16-bit arrays).

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct GlyphRecord;

enum : int32_t {
    kStrokeJoinMiter = 0,
    kStrokeJoinRound = 1,
    kStrokeJoinBevel = 2,
};

enum : int32_t {
    kStrokeCapButt = 0,
    kStrokeCapSquareHalf = 1, // pushed out by half the half width
    kStrokeCapRound = 2,
    kStrokeCapSquare = 3, // by the half width
    kStrokeCapSquareQuarter = 4,
};

struct StrokePoint
{
    int16_t x, y;
    int16_t onCurve;
};

struct StrokePointList
{
    int32_t count;
    int32_t capacity;
    StrokePoint* points;
};

// The work record of one contour: the offset points of its left and right sides and the normal
// of the last outgoing segment, kept for the vertex it leads to (index -1 when none).
struct StrokePath
{
    FontMemory* memory;
    StrokePointList left;
    StrokePointList right;
    int32_t cachedNormalX, cachedNormalY;
    int32_t cachedIndex;
};

// A new outline stroking every contour of outline (which is released): contour arrays for twice
// its contours, its phantom points copied. More than 32,767 points fail with 10025.
GlyphRecord* StrokeOutline(GlyphRecord* outline, int32_t w, int32_t join, int32_t cap, bool open);
// Strokes contour index of outline and appends the result to result.
void StrokeContour(const GlyphRecord* outline, int32_t index, GlyphRecord* result, int32_t w, int32_t join, int32_t cap,
                   bool open);
// Offset points of the vertex (vx, vy) between the segments from (px, py) and to (nx, ny).
void StrokeJoin(StrokePath* path, int32_t join, int32_t px, int32_t py, int32_t vx, int32_t vy, bool vertexOnCurve,
                int32_t vertexIndex, int32_t nx, int32_t ny, int32_t w);
// The cap at the end point (ex, ey) of a segment pointing outward along (dx, dy).
void StrokeCap(int32_t dx, int32_t dy, StrokePath* path, int32_t cap, int32_t ex, int32_t ey, int32_t w);
// The two lists as contours of result: one closed outline for an open stroke, two rings for a
// closed one.
void StrokePathToOutline(GlyphRecord* result, const StrokePath* path, bool open);
// Whether the right ring of a closed stroke keeps its order (see the .cpp).
bool StrokePathPreferForward(const StrokePath* path);

// Moves edges along x (x scale) and along y (y scale) onto grid lines or pixel centres for a
// stroke of half width d; scales are 16.16 factors from font units to 26.6.
void SnapOutlineEdges(int32_t d, GlyphRecord* outline, int32_t scaleX, int32_t scaleY, bool forced);

// Integer length of (a, b) by two Newton steps.
int32_t ApproxLength(int32_t a, int32_t b);
// Where line P0P1 meets line P2P3, and whether the point lies within both segments; parallel
// lines give the midpoint of P1 and P2, not within.
bool IntersectSegments(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                       int32_t* outX, int32_t* outY);
// (dx, dy) turned left and scaled to length w (the offset of a segment).
void StrokeNormal(int32_t dx, int32_t dy, int32_t w, int32_t* outX, int32_t* outY);

} // namespace ZoText
