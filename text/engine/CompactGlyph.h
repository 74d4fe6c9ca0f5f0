#pragma once
// The compact glyph encoding of sfnt fonts whose glyph data format is 2000: a contour count
// (top bit set for a composite), base-128 contour lengths, then points of two to four bytes
// each, coded as a quadrant and a magnitude pair; composites hold TrueType component records.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;

// Reads the glyph at the stream's position into a new record (curve order 2) with its phantom
// points from the metrics. Contour ends past 32,767 points fail with 10025, reads past the
// data likewise.
GlyphRecord* ReadCompactGlyph(FontMemory* mem, FontStream* s, int16_t lsb, int16_t advanceWidth, int16_t tsb,
                              int16_t advanceHeight);
// One point's deltas; returns 1 for an on-curve point, 0 for an off-curve one.
uint8_t DecodeCompactPoint(FontStream* s, int32_t* dx, int32_t* dy);

} // namespace ZoText
