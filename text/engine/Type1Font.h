#pragma once
// Adobe Type 1 fonts (PFA text with a hexadecimal eexec section, or the same with a binary one;
// PFB files lose their segment headers on the way in). Open decrypts the private part into a
// copy of its own, finds the dictionary values by plain text search, indexes the CharStrings and
// Subrs (decrypting each charstring unless lenIV is -1), maps glyphs to character codes through
// the font's encoding, and builds glyph outlines on request by running the charstring
// interpreter. Everything the reader indexes is bounded by the text: entries that run past it
// are absent.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;
struct GlyphLookupTable;
struct StemHinter;
struct Kerning;

inline constexpr int32_t kType1StackSize = 32;
inline constexpr int32_t kType1MaxMasters = 16;
inline constexpr int32_t kType1CallBudget = 4096; // subroutine calls one glyph may make
inline constexpr int32_t kType1MaxGlyphs = 32767;   // CharStrings entries a font may have

struct Type1GlyphEntry
{
    uint32_t charstring; // offset of the charstring in the text, 0 when absent
    uint32_t length;
    uint16_t code;
    uint16_t standardCode;
    uint32_t name; // offset of the NUL-terminated name in the name block
};

struct Type1SubrEntry
{
    uint32_t offset; // 0 when absent
    uint32_t length;
};

struct Type1Font
{
    FontMemory* memory;
    FontStream* stream;
    uint8_t* text; // the font's own copy, decrypted
    uint32_t textEnd;
    uint32_t eexecOffset;
    uint32_t keySearchEnd;
    // The charstring interpreter's state.
    int32_t x, y;
    int32_t flex, flexCount;
    int32_t stack[kType1StackSize];
    int16_t depth;
    int32_t stopped;     // the running charstring met an error and ends
    int32_t inSeac;      // building a component of an accented character
    int32_t callBudget;  // subroutine calls left to the glyph being built
    int16_t lenIV;
    uint32_t encodingPosition;
    int32_t explicitEncoding; // 1 explicit array, 0 StandardEncoding, 2 ISOLatin1Encoding
    int32_t encodingSize;
    uint32_t* encodingNames; // per code of an explicit array: name offset in the text, 0 none
    uint8_t* encodingNameLengths;
    uint16_t* encodingOrder; // the codes of the dup entries in the text's order
    int32_t encodingEntries;
    int32_t glyphCount;
    Type1GlyphEntry* glyphs;
    char* names;
    int32_t subrCount;
    Type1SubrEntry* subrs;
    int32_t masters;
    int32_t weights[kType1MaxMasters];
    int32_t blueValues[14];
    int32_t blueCount, blueFuzz, blueShift, blueScale;
    int32_t snapH[12], snapHCount, snapV[12], snapVCount;
    int32_t stdHW, stdVW;
    int32_t sbx, sby, wx, wy;
    int32_t unitsPerEm, word32, ascent, descent, lineGap, unitsPerEm2;
    int32_t italicAngle, underlinePosition, underlineThickness;
    int32_t matrixA, matrixC, matrixB, matrixD;
    int32_t fixedPitch;
    uint16_t firstChar, lastChar;
    GlyphLookupTable* lookup;
    int32_t found;
    GlyphRecord* outline; // the outline under construction

    // Null when "ntfile eexec" is missing; no "/CharStrings " fails with 10025.
    static Type1Font* Open(FontMemory* mem, FontStream* stream, uint32_t textLength);
    static void Close(Type1Font* font);
    // A new cubic outline in font units with its phantom points; with a hinter its stems are
    // recorded there (size: the pixel size that decides small flexes).
    static GlyphRecord* BuildGlyph(Type1Font* font, int32_t glyph, int16_t* advanceWidth, int16_t* advanceHeight,
                                   StemHinter* hinter, int32_t size);
    static uint16_t GetAdvance(void* font, uint16_t glyph);
    static uint16_t GlyphForCode(Type1Font* font, uint16_t code);
    // The first glyph whose StandardEncoding code is code; the glyph count when none.
    static int32_t GlyphForStandardCode(const Type1Font* font, uint16_t code);
    // The glyph named name (length bytes), the glyph count when none.
    static int32_t GlyphForName(const Type1Font* font, const char* name, int32_t length);
    // Kind 3 family name, 4 full name: a new string of the font's context, or null.
    static char* ReadName(Type1Font* font, int32_t kind);
};

// The charstring interpreter: runs bytes [0, length) at call depth into the font's outline.
void Type1RunCharstring(Type1Font* font, const uint8_t* bytes, int32_t length, int32_t depth, StemHinter* hinter,
                        int32_t size);

// Number parsing shared with the CFF and AFM readers; both stop at end.
int32_t Type1ParseInteger(const char* text, const char* end, const char** after);
int32_t Type1ParseFixed(const char* text, const char* end, int32_t decimalExponent, const char** after);

// The kerning pairs of AFM text for the font's glyphs (never null; no pairs: an empty table).
Kerning* NewAfmKerningTable(Type1Font* font, FontMemory* mem, const char* text, uint32_t length);

} // namespace ZoText
