#pragma once
// Compact Font Format fonts: a bare CFF font, or the 'CFF ' table of an OpenType font. Open reads
// the header, the Name, Top DICT, String and Global Subr INDEXes, the selected face's Top DICT,
// its CharStrings, Private DICT and local Subrs, the charset and the encoding; glyphs are built by
// the Type 2 charstring interpreter, unhinted. Every offset, count and operand is checked against
// the data it points into: a damaged INDEX or DICT fails the font with 10025.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct GlyphRecord;
struct GlyphLookupTable;

inline constexpr int32_t kCffStackSize = 64;
inline constexpr int32_t kCffTransientSize = 32;
inline constexpr int32_t kCffDesignVectorSize = 16;
inline constexpr int32_t kCffCallBudget = 4096; // subroutine calls one glyph may make

struct CffIndex
{
    uint32_t dataBase; // stream offset of the byte before the first data byte
    uint8_t offsetSize;
    uint32_t* offsets; // count + 1
    uint32_t count;
    uint32_t end; // stream offset after the INDEX
};

struct CffTopDict
{
    uint16_t version, notice, fullName, familyName, weight;
    int32_t uniqueId;
    int32_t fontBox[4];
    int32_t isFixedPitch;
    int32_t italicAngle;
    int32_t underlinePosition, underlineThickness;
    int32_t charstringType;
    int32_t matrix[4]; // a, b, c, d, 16.16 times 1000
    uint32_t charsetOffset, encodingOffset, charStringsOffset;
    uint32_t privateSize, privateOffset;
    int32_t masters;
    int32_t weights[16]; // the design vector operands of MultipleMaster
    int32_t buildCharLength;
    int32_t cid;
};

struct CffFont
{
    FontMemory* memory;
    FontStream* stream;
    const uint8_t* data; // the stream's bytes
    int32_t faceIndex;
    uint32_t base;
    uint32_t limit; // the end of the CFF data in the stream
    uint8_t major, minor, headerSize, offsetSize;
    CffIndex names, topDicts, strings, globalSubrs;
    int32_t globalBias;
    CffTopDict top;
    CffIndex charStrings;
    uint32_t subrsOffset;
    int32_t defaultWidthX, nominalWidthX;
    CffIndex localSubrs;
    int32_t hasLocalSubrs;
    int32_t localBias;
    uint16_t encoding[256];
    uint16_t* charset; // per glyph {SID, glyph}, sorted by SID after loading
    int32_t glyphCount;
    uint16_t firstChar, lastChar;
    // The Type 2 interpreter's state.
    int32_t stack[kCffStackSize];
    int32_t depth;
    int32_t x, y;
    int32_t stems;
    int32_t width;
    int32_t widthSeen, started, open;
    int32_t callBudget; // subroutine calls left to the glyph being built
    int32_t transient[kCffTransientSize];
    int32_t normalizedDesignVector[kCffDesignVectorSize]; // registries 1 and 2 of store and load
    int32_t userDesignVector[kCffDesignVectorSize];
    uint16_t seed;
    GlyphRecord* outline;
    int32_t unitsPerEm, word32, ascent, descent, lineGap, unitsPerEm2, italicAngle;
    GlyphLookupTable* nameTable; // bare fonts: name to glyph (by SID)
    GlyphLookupTable* codeTable; // bare fonts: SID to character code
    int32_t found;

    static CffFont* OpenBare(FontMemory* mem, FontStream* stream, int32_t faceIndex);
    static CffFont* OpenInSfnt(FontMemory* mem, FontStream* stream, int32_t faceIndex, uint32_t offset, uint32_t length);
    static void Close(CffFont* font);
    static GlyphRecord* BuildGlyph(CffFont* font, int32_t glyph, int16_t* advanceWidth, int16_t* advanceHeight);
    static uint16_t GetAdvance(void* font, uint16_t glyph);
    static uint16_t GlyphForCode(CffFont* font, uint16_t code);
    static char* ReadName(CffFont* font, int32_t kind);
    // The subroutine bias of an INDEX of count entries.
    static int32_t Bias(uint32_t count);
};

// A DICT operand at data[*at] (bounded by end): integers as they are, reals as 16.16 times
// 10^exponent; *at moves past it, *isReal tells which. An operand running past end fails 10025.
int32_t CffReadOperand(CffFont* font, uint32_t* at, uint32_t end, int32_t exponent, int32_t* isReal);
// Runs the Type 2 charstring at [offset, offset + length) of the font's data.
void Type2RunCharstring(CffFont* font, uint32_t offset, uint32_t length, int32_t depth);

} // namespace ZoText
