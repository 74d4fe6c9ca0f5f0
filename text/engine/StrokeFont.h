#pragma once
// Stroke fonts: containers whose glyph data format is 2002 hold centre-line glyphs in a compact
// bit-packed encoding, located through 'sloc', with the stroke parameters in 'ffst' and
// compact advance widths in 'ffhm'. LoadStrokeGlyph decodes a glyph (its components at the
// outer level only), brings it to the font's units, gives the stroke its width (fitted to whole
// pixels at the current size) and strokes it into an outline. Bad data fails with 10025.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontObject;
struct FontStream;
struct GlyphRecord;

// 'ffhm': version 0x00010000 to 0x0001FFFF; advances already multiplied by 8.
struct StrokeFontAdvances
{
    FontMemory* memory;
    uint32_t version;
    int32_t count;
    int32_t defaultAdvance;
    uint16_t reserved;
    uint16_t* glyphs; // ascending
    int32_t* advances;
};

// 'ffst': the stroke widths already multiplied by 8.
struct StrokeFontStyle
{
    FontMemory* memory;
    uint16_t majorVersion, minorVersion;
    int32_t parameter0;
    int32_t minimumWidth;
    int32_t maximumWidth;
    int32_t parameter3;
    int32_t parameter4;
};

struct StrokeHeader
{
    int32_t contours;
    int32_t scaledComponents;
    int32_t offsetComponents;
    int32_t plainComponents;
};

struct StrokeContourPair
{
    int32_t first, second;
};

// The table read from s (its whole length), or null for a version outside 1.x. A count past
// the table is cut to the entries present.
StrokeFontAdvances* ReadStrokeFontAdvances(FontMemory* mem, FontStream* s);
// The advance of glyph: its listed value, else the default.
uint16_t StrokeFontAdvance(void* advances, uint16_t glyph);
void FreeStrokeFontAdvances(StrokeFontAdvances* advances);
// The style read from s (length bytes), or the defaults without a stream.
StrokeFontStyle* ReadStrokeFontStyle(FontMemory* mem, FontStream* s, uint32_t length);
void FreeStrokeFontStyle(StrokeFontStyle* style);

// The bit-packed counts of a glyph header and of a pair of contour sizes; more than 8 bytes
// fail with 10025.
void ReadStrokeHeader(FontStream* s, StrokeHeader* out);
void ReadStrokeContourPair(FontStream* s, StrokeContourPair* out);
// A number of 4-bit groups in bytes from 240 up, ended by a byte below 240.
uint32_t ReadStrokeNumber(FontStream* s);

// A sub-stream over the bytes of glyph, or null (with *length 0) when it has none.
FontStream* OpenStrokeGlyphData(FontObject* font, int32_t glyph, uint32_t* length);
// Glyph's outline: at depth 0 the finished (stroked) outline with its phantom points; deeper,
// its own contours appended to accumulated.
GlyphRecord* LoadStrokeGlyph(FontObject* font, GlyphRecord* accumulated, int32_t glyph, int16_t* advanceWidth,
                             int16_t* advanceHeight, int32_t depth);

} // namespace ZoText
