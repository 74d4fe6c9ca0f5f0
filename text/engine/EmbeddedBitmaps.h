#pragma once
// Pre-drawn glyph bitmaps of sfnt fonts: the strikes of the location table ('EBLC', also read
// as 'bloc') with their index subtables (formats 1 to 5), the scaling table ('EBSC') that
// stands one size in for another, the choice of a strike for a size (exact, substituted, or
// the nearest when allowed), the strike's line metrics scaled to the size, and where a glyph's
// data lie in the data table.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;

struct BitmapLineMetrics
{
    int8_t ascender, descender;
    uint8_t widthMax;
    int8_t caretSlopeNumerator, caretSlopeDenominator, caretOffset;
    int8_t minOriginSB, minAdvanceSB, maxBeforeBL, minAfterBL;
    int8_t pad1, pad2;
};
static_assert(sizeof(BitmapLineMetrics) == 12);

struct BitmapBigMetrics
{
    uint8_t height, width;
    int8_t horiBearingX, horiBearingY;
    uint8_t horiAdvance;
    int8_t vertBearingX, vertBearingY;
    uint8_t vertAdvance;
};

struct BitmapIndexEntry
{
    uint16_t firstGlyph, lastGlyph;
    uint16_t indexFormat, imageFormat;
    uint32_t imageDataOffset;
    uint32_t imageSize;        // formats 2 and 5
    BitmapBigMetrics metrics;  // formats 2 and 5
    uint32_t count;            // glyphs of formats 4 and 5
    uint32_t* offsets;         // 1, 3: last - first + 2 absolute offsets; 4: count + 1 pairs' offsets
    uint16_t* glyphs;          // 4: count + 1 glyphs; 5: count glyphs
};

struct BitmapStrike
{
    uint32_t indexArrayOffset, indexTablesSize, indexCount, colourRef;
    BitmapLineMetrics horizontal, vertical;
    uint16_t firstGlyph, lastGlyph;
    uint8_t ppemX, ppemY, bitDepth;
    int8_t flags;
    BitmapIndexEntry* entries; // indexCount entries (subtables found damaged are left out)
};

struct EmbeddedBitmaps
{
    FontMemory* memory;
    bool allowNearest;
    uint8_t wantedDepth; // 0: any
    uint32_t version;
    uint32_t strikeCount;
    BitmapStrike* strikes;
    void* indexMemory;
};

struct BitmapScaleRecord
{
    BitmapLineMetrics horizontal, vertical;
    uint8_t ppemX, ppemY, substitutePpemX, substitutePpemY;
};

struct BitmapScaling
{
    uint32_t count;
    BitmapScaleRecord* records;
};

// Where a glyph's image lies and what the strike and subtable say of it.
struct BitmapGlyphLocation
{
    uint32_t offset, length; // in the data table; length 0 when the subtable does not tell
    uint16_t glyph;
    uint8_t requestedX, requestedY, strikeX, strikeY;
    uint8_t bitDepth;
    int8_t flags;
    uint16_t imageFormat;
    bool hasMetrics; // formats 2 and 5 of the index carry the metrics
    BitmapBigMetrics metrics;
};

// s covers the location table. Null for a version outside 0x20000..0x2FFFF. Strikes with a
// ppem of 0 and subtables whose glyph range runs backwards or whose data lie outside the table
// are dropped.
EmbeddedBitmaps* EmbeddedBitmaps_Open(FontMemory* mem, bool allowNearest, FontStream* s);
void EmbeddedBitmaps_Free(EmbeddedBitmaps* tables);
// s covers the scaling table; null for a version outside 0x20000..0x2FFFF.
BitmapScaling* EmbeddedBitmaps_ReadScaling(FontMemory* mem, FontStream* s);
void EmbeddedBitmaps_FreeScaling(FontMemory* mem, BitmapScaling* scaling);

// The strike for the size (null when none); *usedX, *usedY the strike's ppems.
const BitmapStrike* EmbeddedBitmaps_ChooseStrike(const EmbeddedBitmaps* tables, const BitmapScaling* scaling,
                                                 uint8_t ppemX, uint8_t ppemY);
// Line metrics at a requested size (wider than the stored bytes once scaled).
struct ScaledLineMetrics
{
    int32_t ascender, descender, widthMax;
    int32_t caretSlopeNumerator, caretSlopeDenominator, caretOffset;
    int32_t minOriginSB, minAdvanceSB, maxBeforeBL, minAfterBL;
};
// The chosen strike's line metrics scaled to the size; false without a strike.
bool EmbeddedBitmaps_LineMetrics(const EmbeddedBitmaps* tables, const BitmapScaling* scaling, uint8_t ppemX,
                                 uint8_t ppemY, ScaledLineMetrics* horizontal, ScaledLineMetrics* vertical);
// Where glyph's image lies at the size; false when it has none.
bool EmbeddedBitmaps_Locate(const EmbeddedBitmaps* tables, const BitmapScaling* scaling, uint16_t glyph, uint8_t ppemX,
                            uint8_t ppemY, BitmapGlyphLocation* out);

} // namespace ZoText

namespace ZoText {

// A strike glyph's image: one-bit rows ((width + 7) / 8 bytes, most significant bit first) for
// level 0, else a byte per pixel (0..level, 0..126 at 126, 0..255 for deep strikes at other
// levels, the stored values for level -1).
struct BitmapGlyphImage
{
    int32_t height, width;
    int32_t horiBearingX, horiBearingY, horiAdvance;
    int32_t vertBearingX, vertBearingY, vertAdvance;
    int32_t stride;
    uint8_t* bitmap; // a block of the memory context, or null
    uint32_t size;
};

inline constexpr int kBitmapCompositeDepth = 16;
// The most components one glyph's image may be assembled from, counted over every level: parts
// that name composites, themselves among them, would otherwise multiply at each level.
inline constexpr uint32_t kBitmapCompositeParts = 256;

// The image of the located glyph from the data table (s covers it): its metrics and, with
// wantImage, its bitmap, assembled from components and scaled to the requested size (or
// tripled across by request flags 0x3000 and 0xC000) unless raw. False, with nothing
// allocated, when the data lie outside the table, the format is unknown or the glyph's
// components come to more than kBitmapCompositeParts: the glyph then falls back to its outline.
bool EmbeddedBitmaps_GetBitmap(const EmbeddedBitmaps* tables, const BitmapScaling* scaling,
                               const BitmapGlyphLocation& at, FontStream* s, int32_t level, bool wantImage,
                               uint16_t requestFlags, BitmapGlyphImage* out);
void EmbeddedBitmaps_FreeBitmap(FontMemory* mem, BitmapGlyphImage* image);

} // namespace ZoText
