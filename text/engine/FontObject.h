#pragma once
// An opened font of the engine: TrueType and OpenType files and collections (sfnt), Type 1,
// PFR and bare CFF fonts. The user asks FontObject_DetectKind which kind a stream holds, then
// opens it with that kind; the open reads the tables every glyph needs and chooses the
// providers of advance widths, glyphs, character maps and names. Type 1 fonts (with AFM
// kerning), PFR fonts and bare CFF fonts open through their own readers and take a stem
// hinter; an OpenType font with CFF outlines reads them through the CFF reader, and TrueType
// outlines are fitted by the font's own programs (TrueTypeHinter.h). A kind without a reader
// answers 10025 and keeps the context; a font its reader refuses fails with the context.
//
// Kind codes: 1 Type 1, 2 TrueType (5 the same), 3 PFR, 7 OpenType (an sfnt with 'DSIG' or
// 'CFF '), 22 bare CFF, -1 not recognised.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;
struct CharacterMap;
struct Kerning;
struct SfntCollection;
struct SfntDirectory;
struct SfntTableEntry;
struct SfntHead;
struct SfntHorizontalHeader;
struct SfntMaxProfile;
struct SfntLocations;
struct SfntMetrics;
struct SfntLocationSegments;
// The readers' records (null for the kinds that do not use them).
struct Type1Font;
struct CffFont;
struct PfrFont;
struct FontStrikes;
struct FontHorizontalMetrics;
struct EmbeddedBitmaps;
struct BitmapScaling;
struct TrueTypeHinting;
struct StemHinter;
struct StrokeFontStyle;
struct StrokeFontAdvances;

enum : int16_t {
    kFontKindUnknown = -1,
    kFontKindType1 = 1,
    kFontKindTrueType = 2,
    kFontKindPfr = 3,
    kFontKindTrueTypeAlt = 5,
    kFontKindOpenType = 7,
    kFontKindBareCff = 22,
};

using FontAdvanceFn = uint16_t (*)(void* context, uint16_t glyph);
// Called once the horizontal metrics are known: (metrics, context, units per em, &hook.data[0]).
using FontMetricsHookFn = void (*)(const SfntMetrics* metrics, FontMemory* mem, uint16_t unitsPerEm, void** data);

struct FontMetricsHook
{
    void* first;
    FontMetricsHookFn function;
    void* data[4];
};

struct FontLineMetrics
{
    int32_t valid;
    int16_t ascender;
    int16_t descender;
    int16_t lineGap;
    int16_t maxAdvance;
    int32_t caretRun;
    int32_t caretRise;
    int16_t underlinePosition;
    int16_t underlineThickness;
};

struct FontVerticalOut
{
    int16_t advanceHeight;
};

inline constexpr int kAdvanceCacheSize = 251;

struct FontObject
{
    SfntDirectory* directory;
    FontAdvanceFn advanceWidth;
    void* advanceContext;
    FontAdvanceFn advanceProvider;
    void* advanceProviderContext;
    uint16_t* cacheKeys; // kAdvanceCacheSize, 0xFFFF empty; made on first use
    uint16_t* cacheValues;
    uint16_t unitsPerEm;
    Type1Font* type1;
    CffFont* cff;
    PfrFont* pfr;
    SfntLocationSegments* locationSegments;
    FontStrikes* fontStrikes;
    FontHorizontalMetrics* fontHorizontalMetrics;
    EmbeddedBitmaps* bitmapLocations; // 'EBLC' or 'bloc'
    BitmapScaling* bitmapScaling;     // 'EBSC'
    uint32_t bitmapDataOffset;        // 'EBDT' or 'bdat'
    uint32_t bitmapDataLength;
    TrueTypeHinting* trueTypeHinting;
    StemHinter* stemHinter; // Type 1 and PFR glyphs' grid fitting
    SfntCollection* collection;
    SfntHead* head;
    SfntMaxProfile* maxp;
    SfntLocations* loca;
    SfntHorizontalHeader* hhea;
    SfntHorizontalHeader* vhea;
    SfntMetrics* hmtx;
    SfntMetrics* vmtx;
    CharacterMap* characterMap;
    Kerning* kerning;
    uint32_t cffOffset, cffLength;
    uint32_t signatureOffset, signatureLength;
    int16_t mapPlatform, mapEncoding;
    int16_t underlinePosition, underlineThickness;
    uint32_t isFixedPitch;
    uint16_t firstChar, lastChar;
    int32_t pixelsPerEmX, pixelsPerEmY;
    void* nameBuffer;
    FontMetricsHook metricsHook;
    int32_t scaleX, scaleY;
    int32_t gridFitRequested;
    int32_t rendering;
    int32_t renderLevel;
    FontStream* stream;
    FontStream* auxStream;
    FontMemory* memory;
    int32_t glyphCount;
    int32_t fontCount;
    // Stroke fonts (glyph data format 2002): 'ffst' and 'ffhm', the stroke weight (16.16, 0.5 at
    // open) and a second value, and the stroke path's options: snap edges (off at open), stroke
    // the centre lines (on at open: an unstroked centre line draws nothing), and no pixel
    // fitting of the width (off at open).
    StrokeFontStyle* strokeStyle;
    StrokeFontAdvances* strokeAdvances;
    int32_t strokeWeight;
    int32_t strokeSecond;
    uint8_t strokeSnap;
    uint8_t strokeOutline;
    uint8_t strokeFittingOff;
};

// The kind of font the stream holds, the stream left rewound. A failure stores its code in
// *errorOut, destroys the stream's context and returns the code.
int32_t FontObject_DetectKind(FontStream* s, int* errorOut);
// Opens font fontIndex of the stream as kind; null with *errorOut 10025 (the context kept) for
// a kind without a reader, null with the context destroyed for any failure of a kind with one
// (sfnt kinds, Type 1, PFR, bare CFF; a PFR font without characters is refused with 10025).
FontObject* FontObject_Open(FontMemory* mem, int16_t kind, int32_t fontIndex, FontStream* s, FontStream* aux,
                            const FontMetricsHook* metricsHook, int* errorOut);
void FontObject_Delete(FontObject* font, int* errorOut);
int32_t FontObject_GetGlyphCount(const FontObject* font);
uint16_t FontObject_GetUnitsPerEm(FontObject* font);
// The first directory entry with the tag, or null.
const SfntTableEntry* FontObject_FindTable(const FontObject* font, uint32_t tag);
// The advance width of glyph in font units from the lookup chosen at open.
uint16_t FontObject_GetAdvanceWidth(FontObject* font, uint16_t glyph);
// The advance-width lookup in front of advanceProvider (251 entries, slot glyph mod 251).
uint16_t FontObject_CachedAdvanceWidth(void* font, uint16_t glyph);
// The glyph (never null; an index out of range gives an empty glyph) with its advance width
// and, in verticalOut, its advance height. Give it back with Glyph_Release.
GlyphRecord* FontObject_GetGlyph(FontObject* font, int32_t glyphIndex, uint8_t hinting, int16_t* advanceOut,
                                 FontVerticalOut* verticalOut);
void FontObject_GetLineMetrics(const FontObject* font, FontLineMetrics* horizontal, FontLineMetrics* vertical);
// The 'name' string of (mapPlatform, mapEncoding, languageId, nameId): 16-bit text in *out16
// when it looks so, else 8-bit in *out8 (both zero-terminated, from the font's context; give
// them back with FontMemory_Free), both null when there is none.
void FontObject_GetNameString(FontObject* font, int16_t languageId, int16_t nameId, char** out8, uint16_t** out16);
void FontObject_SetMetricsHook(FontObject* font, const FontMetricsHook* hook);

// The same operations as entries of their own for users outside the engine's armed paths:
// each arms the exit of the font's context (a failure stores the code, destroys the context
// and returns null or 0).
GlyphRecord* FontObject_GetGlyph(FontObject* font, int32_t glyphIndex, uint8_t hinting, int16_t* advanceOut,
                                 FontVerticalOut* verticalOut, int* errorOut);
void FontObject_GetNameString(FontObject* font, int16_t languageId, int16_t nameId, char** out8, uint16_t** out16,
                              int* errorOut);

} // namespace ZoText
