#pragma once
// The one form in which every font kind hands a glyph to the scaler: contours of points in font
// units with on-curve flags, four phantom points after the real ones carrying the metrics
// (origin, advance, top, bottom), room for the scaled 26.6 coordinates, the TrueType
// instructions and, for a composite glyph, its raw component records. The record comes from
// scratch slot 0, its point arrays (x, y int32; fontX, fontY int16; onCurve uint8, each for
// pointCount + 4 points, in one block) from slot 1 and its instructions from slot 3, so one
// glyph after another reuses the same memory.

#include <cstdint>

namespace ZoText {

struct FontMemory;

inline constexpr int kGlyphInlineContours = 8;
inline constexpr int kGlyphPhantomPoints = 4;

struct GlyphRecord
{
    FontMemory* memory;
    int16_t contoursAllocated;
    int32_t pointsAllocated; // without the phantom points
    int32_t imageMarker;     // above 0: not scan converted
    int16_t inlineContours[2 * kGlyphInlineContours]; // 8 start points, then 8 end points
    int16_t curveOrder;                                // 2 quadratic, 3 cubic
    int16_t contourCount;                              // negative for a composite
    int16_t pointCount;
    int16_t* startPoints;
    int16_t* endPoints;
    int16_t* fontX;
    int16_t* fontY;
    uint8_t* onCurve;
    int32_t* x;
    int32_t* y;
    int16_t* components;
    int32_t componentLength;
    int32_t componentCapacity;
    uint8_t* instructions;
    int32_t instructionLength;
    int16_t xMin, yMin, xMax, yMax;
    uint8_t dropoutControl;
    uint16_t glyphIndex;
    void* pointBlock; // the block that holds the point arrays
};

// A glyph with no points: curveOrder 2 and phantom points fontX (0, advanceWidth, 0, 0),
// fontY (0, 0, tsb, tsb - advanceHeight).
GlyphRecord* Glyph_NewEmpty(FontMemory* mem, int16_t lsb, int16_t advanceWidth, int16_t tsb, int16_t advanceHeight);
// Sets an outline glyph's phantom points from its points and metrics: origin, advance
// (advanceX, advanceY), a top at half the advance width and a tenth of an em above the highest
// point, and a bottom one em below it, all on-curve.
void Glyph_SetOutlinePhantoms(GlyphRecord* glyph, int32_t advanceX, int32_t advanceY, int32_t unitsPerEm);
// The highest (top) or lowest font-unit y of the glyph's points, phantoms aside, to out; false,
// with out untouched, when it has no points.
bool Glyph_ExtremeY(const GlyphRecord* glyph, bool top, int32_t* out);
// Point arrays for n + 4 points in one block of (n + 4) x 13 bytes from scratch slot 1.
void Glyph_AllocatePoints(GlyphRecord* glyph, int32_t n);
// Appends a point in font units (on-curve 1 or 0), growing the point arrays to capacity +
// capacity / 2 + 32 when full (the font-unit coordinates and flags are kept, the scaled ones
// are filled after loading); returns the new point count. Past 32,767 points fails with 10025.
int32_t Glyph_AddPoint(GlyphRecord* glyph, int32_t x, int32_t y, uint8_t onCurve);
// Appends an on-curve point unless the glyph already ends with a point at (x, y).
void Glyph_LineTo(GlyphRecord* glyph, int32_t x, int32_t y);
// Closes the contour of the points added since the last close and returns the contour count;
// 0 without points, and nothing changes when the last contour already ends at the last point.
// A closing point equal to the contour's first (position and flag) is dropped.
int32_t Glyph_EndContour(GlyphRecord* glyph);
// Room for count contours (start and end arrays in one block once past the inline storage).
void Glyph_ReserveContours(GlyphRecord* glyph, int32_t count);
// Reverses each contour's points after its first: the scaled pair (scaled true) or the
// font-unit pair, the flags staying in place.
void Glyph_ReverseContours(GlyphRecord* glyph, bool scaled);
// The same on the font-unit pair and the flags together.
void Glyph_ReverseContoursWithFlags(GlyphRecord* glyph);
// Gives back the point arrays, contour arrays, instructions, components and the record.
void Glyph_Release(GlyphRecord* glyph);
// Adds a scaled component glyph to the glyph a composite is built in: the first component
// becomes *accumulated; later ones are appended (points, contours, flags). With
// ARGS_ARE_XY_VALUES the component moves by (a, b) in 26.6 (whole pixels with
// ROUND_XY_TO_GRID); otherwise point a of the accumulated glyph is matched with point b of the
// component, and a point number outside either glyph fails with 10025. The accumulated phantom
// points stay unless USE_MY_METRICS. More points than a glyph holds fail with 10025.
void Glyph_MergeComponent(GlyphRecord** accumulated, GlyphRecord* component, uint16_t flags, int32_t a, int32_t b);

} // namespace ZoText
