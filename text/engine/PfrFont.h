#pragma once
// Portable Font Resource fonts: one file of logical fonts (a transform of a physical font),
// physical fonts (metrics, hints, character table, bitmap strikes, kerning) and a section of
// glyph programs they share. Version 0 files and the compact encoding differ in the character
// records, control-value tables and compound elements (the compact encoding's outline commands
// are not read: such glyphs stay empty). Every field is read against the section it belongs to:
// a damaged header or physical font fails with 10025, a damaged glyph program or strike table
// gives an empty glyph or no bitmap.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;
struct StemHinter;
struct Kerning;

struct PfrCharacter
{
    uint16_t code;
    uint16_t size;
    uint32_t offset; // within the glyph program section
};

struct PfrStrikeEntry
{
    uint16_t glyph;
    uint16_t code;
    uint16_t size;
    uint32_t offset;
};

struct PfrStrike
{
    int32_t ppemX, ppemY;
    uint8_t flags;
    int32_t count;
    PfrStrikeEntry* entries;
};

// A decoded strike glyph: one bit a pixel, rows (width + 7) / 8 bytes, top row first.
struct PfrBitmap
{
    uint8_t* bits; // from the font's context
    int32_t width, height, rowBytes;
    int32_t left, top; // 26.6 pixels: the left edge, the top edge above the baseline
    int32_t advance;   // 16.16 pixels
};

inline constexpr int32_t kPfrMaxNesting = 8;
inline constexpr int32_t kPfrProgramBudget = 256; // glyph programs one glyph may run
inline constexpr int32_t kPfrMaxPoints = 0x7F00;

struct PfrFont
{
    FontMemory* memory;
    FontStream* stream;
    const uint8_t* data;
    uint32_t length;
    int32_t logicalIndex;
    int32_t version;
    int32_t headerVersion, headerSize;
    uint32_t gpsSize, gpsOffset;
    uint32_t maxPhysicalSize;
    uint8_t headerFlags;
    int32_t logicalCount;
    int32_t matrix[4];    // normalised a, b, c, d
    int32_t transform[4]; // T0..T3 with the outline-to-metrics scale
    int32_t tx, ty;
    int32_t strokeThickness, boldThickness;
    uint8_t physicalFlags;
    int32_t outlineResolution, metricsResolution;
    int16_t bbox[4];
    int32_t standardWidth;
    int32_t characterCount;
    PfrCharacter* characters;
    int16_t* setWidths;
    int32_t maxSetWidth;
    uint16_t firstCode, lastCode;
    int32_t strikeCount;
    PfrStrike* strikes;
    char* identification;
    int32_t blueValues[14], blueCount, blueFuzz, blueScale, blueShift;
    int32_t stdVW, stdHW;
    int32_t snapV[12], snapVCount, snapH[12], snapHCount;
    Kerning* kerning;
    int32_t ascender, descender, lineGap, maxAdvance, auxFlag;
    int32_t opened;
    int32_t compactScale;
    GlyphRecord* outline;
    int32_t contourOpen;
    int32_t damaged; // the glyph program being run went wrong
    int32_t programBudget;
    int32_t found;

    // The font of the logical font index; a file without the "PFR" magic (or an index past the
    // directory) gives a font without characters.
    static PfrFont* Open(FontMemory* mem, FontStream* stream, int32_t logicalIndex);
    static void Close(PfrFont* font);
    static GlyphRecord* GetGlyph(PfrFont* font, int32_t glyph, int16_t* advance, int32_t* unitsPerEm, StemHinter* hinter);
    static uint16_t GetAdvance(void* font, uint16_t glyph);
    static uint16_t GlyphForCode(PfrFont* font, uint16_t code);
    // The strike glyph of a code (a glyph index with isIndex) at exactly ppemX x ppemY: 1 and
    // the bitmap, 0 when there is none.
    static int32_t GetBitmapGlyph(PfrFont* font, uint16_t codeOrGlyph, bool isIndex, int32_t ppemX, int32_t ppemY,
                                  PfrBitmap* out);
    static char* CopyIdentification(PfrFont* font);
};

} // namespace ZoText
