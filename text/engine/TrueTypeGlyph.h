#pragma once
// Reads one TrueType 'glyf' entry (the published glyph format) into a glyph record: a simple
// glyph's contours, flags and coordinates, or a composite glyph's raw component records, and
// the four phantom points from the glyph's metrics.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;

// Component flags of a composite glyph.
inline constexpr uint16_t kComponentArgsAreWords = 0x0001;
inline constexpr uint16_t kComponentArgsAreXY = 0x0002;
inline constexpr uint16_t kComponentRoundXYToGrid = 0x0004;
inline constexpr uint16_t kComponentHaveScale = 0x0008;
inline constexpr uint16_t kComponentMore = 0x0020;
inline constexpr uint16_t kComponentHaveXYScale = 0x0040;
inline constexpr uint16_t kComponentHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kComponentHaveInstructions = 0x0100;
inline constexpr uint16_t kComponentUseMyMetrics = 0x0200;

// Copies a composite glyph's component records (flags, glyph, arguments, scales, while
// MORE_COMPONENTS) word by word into glyph's component words and gives it a point block for
// no points; returns the last record's flags.
uint16_t TrueType_ReadComponents(FontStream* s, GlyphRecord* glyph);
// The four phantom points after the glyph's points: origin and advance on the baseline, then
// top and bottom from the vertical metrics, placed from the glyph's xMin and yMax.
void TrueType_SetPhantomPoints(GlyphRecord* glyph, int16_t lsb, int16_t advanceWidth, int16_t tsb, int16_t advanceHeight);
// s covers exactly the glyph's bytes. Contour end points that do not increase fail with 10025.
GlyphRecord* TrueType_ReadGlyph(FontStream* s, FontMemory* mem, uint8_t readInstructions, int16_t lsb, int16_t advanceWidth,
                                int16_t tsb, int16_t advanceHeight);

} // namespace ZoText
