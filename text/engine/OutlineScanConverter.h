#pragma once
// The engine's scan converter: a scaled outline (26.6 points, quadratic or cubic contours) is
// sampled along pixel-row centres, and along column centres when drop-out control or grey output
// needs them, into sorted crossing lists; spans are filled by the non-zero winding rule into a
// one-bit image (with drop-out pixels where a span narrower than a pixel would vanish) or a
// grey image of 0..126. The record lives in scratch slot 4, an image it allocates in slot 5.

#include "text/engine/ScanConverter.h"

#include <cstdint>

namespace ZoText {

struct FontMemory;

struct ScanCrossing
{
    int32_t value; // 2 x coordinate, plus 1 for an edge going up (rows) or right (columns)
    ScanCrossing* next;
};

inline constexpr int kScanInlineLists = 32;
inline constexpr int kScanInlineCrossings = 1024;
inline constexpr int kScanInlineBlocks = 32;
// The widest and tallest glyph image rendered, in pixels (a grey image of 16 MB at most).
inline constexpr int32_t kMaxGlyphImageSide = 4096;

struct ScanConverter
{
    int32_t lastX, lastY;
    int32_t left, right, bottom, top; // pixels, right and top exclusive
    int32_t top26, left26;            // ink yMax + 64 and ink xMin
    int32_t stride;
    uint8_t* bitmap;
    bool bitmapOwned;
    bool boundsKnown;
    int32_t inkXMin, inkXMax, inkYMin, inkYMax;
    int32_t xMin, xMax, yMin, yMax; // of the points
    ScanCrossing* inlineRows[kScanInlineLists];
    ScanCrossing** rows;       // from row rowBase
    int32_t rowBase;
    int32_t rowLow, rowHigh;   // the rows in use
    ScanCrossing* inlineColumns[kScanInlineLists];
    ScanCrossing** columns;    // from column columnBase; null without column lists
    int32_t columnBase;
    int32_t columnLow, columnHigh;
    ScanCrossing* poolNext;
    ScanCrossing* poolEnd;
    ScanCrossing inlineCrossings[kScanInlineCrossings];
    ScanCrossing* inlineBlocks[kScanInlineBlocks];
    ScanCrossing** blocks;
    int32_t blockCount, blockCapacity;
    int32_t flatness;
    uint8_t mode; // 0 one bit per pixel, else one byte
    bool rowDropout, columnDropout, keepStubs, centreChoice;
    bool wantColumns;
    bool rowDropoutUsed, columnDropoutUsed;
    int32_t contourCount;
    const int16_t* starts;
    const int16_t* ends;
    int32_t* x;
    int32_t* y;
    const uint8_t* onCurve;
    bool large;
    FontMemory* memory;

    // Builds every crossing list of the outline. Contour starts lying exactly on a pixel centre
    // may be moved down by one unit in x and y. Bounds beyond 2^24 units fail with 10008.
    static ScanConverter* Create(FontMemory* mem, int32_t contourCount, const int16_t* starts, const int16_t* ends,
                                 int32_t* x, int32_t* y, const uint8_t* onCurve, uint8_t mode, int16_t curveOrder,
                                 bool rowDropout, bool columnDropout, bool centreChoice, bool keepStubs,
                                 int32_t minimumFlatness, bool fineFlattening);
    // Bounds, stride and, unless metricsOnly, the image (from allocate when it gives memory,
    // else the engine's); margin 1 widens it by a pixel on the left, 2 by one at the bottom.
    // Returns the stride.
    using AllocateFn = void* (*)(void* user, uint32_t size);
    static int32_t Render(ScanConverter* sc, bool metricsOnly, AllocateFn allocate, void* user, bool widen,
                          const uint8_t* levels, int32_t margin);
    // Frees the crossing blocks, tables and record, and the image unless the caller took it
    // (set bitmap to null first).
    static void Delete(ScanConverter* sc);
};

// The converter the program installs behind the renderer's interface.
class cOutlineScanConverter final : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out) override;
};

// The one instance the program uses.
IScanConverter* OutlineScanConverter();

} // namespace ZoText
