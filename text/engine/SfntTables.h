#pragma once
// The sfnt tables the engine reads at open for every glyph: the 'ttcf' collection header, the
// table directory, 'head' (or 'bhed'), 'hhea' and 'vhea', 'maxp', 'loca', 'hmtx' and 'vmtx',
// the engine's own glyph-location table 'sloc', 'kern', and a few values of 'post' and 'OS/2'.
// All records hold their memory context first and are read big-endian through FontStream.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct FontObject;

inline constexpr uint32_t SfntTag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

struct SfntCollection
{
    FontMemory* memory;
    uint32_t version;
    uint32_t count;
    uint32_t* offsets;
};

struct SfntTableEntry
{
    uint32_t tag;
    uint32_t checkSum;
    uint32_t offset;
    uint32_t length;
};

struct SfntDirectory
{
    FontMemory* memory;
    uint32_t sfntVersion;
    uint16_t numTables;
    uint16_t searchRange;
    uint16_t entrySelector;
    uint16_t rangeShift;
    SfntTableEntry* entries;
};

struct SfntHead
{
    FontMemory* memory;
    uint32_t version;
    uint32_t fontRevision;
    uint32_t checkSumAdjustment;
    uint32_t magicNumber;
    uint16_t flags;
    uint16_t unitsPerEm;
    uint32_t created[2];
    uint32_t modified[2];
    int16_t xMin, yMin, xMax, yMax;
    int16_t macStyle;
    int16_t lowestRecPPEM;
    int16_t fontDirectionHint;
    int16_t indexToLocFormat;
    int16_t glyphDataFormat;
};

// 'hhea' and 'vhea'.
struct SfntHorizontalHeader
{
    FontMemory* memory;
    uint32_t version;
    int16_t ascender;
    int16_t descender;
    int16_t lineGap;
    uint16_t advanceMax;
    int16_t minLeadingBearing;
    int16_t minTrailingBearing;
    int16_t maxExtent;
    int16_t caretSlopeRise;
    int16_t caretSlopeRun;
    int16_t caretOffset;
    int16_t reserved[4];
    int16_t metricDataFormat;
    uint16_t numberOfLongMetrics;
};

struct SfntMaxProfile
{
    FontMemory* memory;
    uint32_t version;
    uint16_t numGlyphs;
    uint16_t maxPoints;
    uint16_t maxContours;
    uint16_t maxCompositePoints;
    uint16_t maxCompositeContours;
    uint16_t maxZones;
    uint16_t maxTwilightPoints;
    uint16_t maxStorage;
    uint16_t maxFunctionDefs;
    uint16_t maxInstructionDefs;
    uint16_t maxStackElements;
    uint16_t maxSizeOfInstructions;
    uint16_t maxComponentElements;
    uint16_t maxComponentDepth;
};

struct SfntLocations
{
    FontMemory* memory;
    uint32_t* offsets;
    int32_t count;
    int16_t format;
};

// 'hmtx' and 'vmtx'.
struct SfntMetrics
{
    FontMemory* memory;
    int32_t glyphCount;
    int32_t longMetrics;
    int16_t* bearings;
    uint16_t* advances;
};

struct SfntLocationSegment
{
    uint16_t firstGlyph;
    uint16_t span;
    uint32_t baseOffset;
};

// The engine's own glyph-location table 'sloc'.
struct SfntLocationSegments
{
    FontMemory* memory;
    uint32_t version;
    uint16_t segmentCount;
    SfntLocationSegment* segments;
    uint32_t reserved;
    uint32_t correctionsPosition; // relative to the stream's origin
};

// Reads every table of an sfnt font into font (releasing records of an earlier run); 1.
// Fails with 10025 without 'head' or 'maxp', with unitsPerEm 0 and with a collection index at
// or past the font count.
int32_t Sfnt_ParseTables(FontObject* font, FontStream* s, int32_t fontIndex);
// The collection header when the stream starts with "ttcf", else null; rewinds before and after.
SfntCollection* Sfnt_ReadCollection(FontMemory* mem, FontStream* s);
// The table directory at the current position.
SfntDirectory* Sfnt_ReadDirectory(FontMemory* mem, FontStream* s);
// The first entry with the tag, or null.
const SfntTableEntry* Sfnt_FindTable(const SfntDirectory* directory, uint32_t tag);
SfntHead* Sfnt_ReadHead(FontMemory* mem, FontStream* s);
SfntHorizontalHeader* Sfnt_ReadHorizontalHeader(FontMemory* mem, FontStream* s);
// Versions other than 0x00010000 take the defaults 4, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0.
SfntMaxProfile* Sfnt_ReadMaxProfile(FontMemory* mem, FontStream* s);
// tableLength >> (format + 1) entries: format 1 32-bit offsets, format 0 16-bit values doubled;
// other formats fail with 10025.
SfntLocations* Sfnt_ReadLocations(FontMemory* mem, FontStream* s, int16_t format, uint32_t tableLength);
// longMetrics (clipped to glyphCount) pairs of advance and bearing, then a bearing per glyph
// repeating the last advance; a count not above 0 fails with 10025.
SfntMetrics* Sfnt_ReadMetrics(int32_t longMetrics, FontMemory* mem, FontStream* s, int32_t glyphCount);
SfntLocationSegments* Sfnt_ReadGlyphLocationSegments(FontMemory* mem, FontStream* s);
// The offset in 'glyf' of glyph by the 'sloc' segments and the glyph's correction byte.
uint32_t Sfnt_LocateGlyphBySegments(const SfntLocationSegments* record, FontStream* s, int32_t glyph);
// Releases a record read above (null ignored).
void Sfnt_DeleteRecord(FontMemory* mem, void* record);
void Sfnt_DeleteCollection(SfntCollection* collection);
void Sfnt_DeleteDirectory(SfntDirectory* directory);
void Sfnt_DeleteLocations(SfntLocations* locations);
void Sfnt_DeleteMetrics(SfntMetrics* metrics);
void Sfnt_DeleteLocationSegments(SfntLocationSegments* segments);
// Releases every table record, kerning, stroke-font and embedded-bitmap record the font holds
// and leaves their pointers null.
void Sfnt_ReleaseTables(FontObject* font);

// The first kerning subtable's value for the pair in *dx (0 without format-0 pairs); *dy 0.
void FontObject_GetKerning(const FontObject* font, int16_t left, int16_t right, int16_t* dx, int16_t* dy);

} // namespace ZoText
