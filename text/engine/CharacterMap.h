#pragma once
// Character maps: character code to glyph index. sfnt fonts answer from one subtable of their
// 'cmap' table, chosen when the map is first needed: formats 0, 2, 4 and 6 of the published
// table, and the engine's own format 9999 (256 base values, then 256 rows of 32 bytes holding
// one bit per character; a mapped character's glyph is its row's base plus the number of set
// bits up to and including its own). The whole table is held in memory; every read a lookup
// makes is checked against it, and a read outside gives glyph 0.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;
struct FontObject;

struct CharacterMapEncoding
{
    uint16_t platformId;
    uint16_t encodingId;
    uint32_t offset;
};

struct CharacterMap
{
    FontMemory* memory;
    uint16_t version;
    int16_t subtableCount;
    int32_t glyphCount; // format-4 results at or above it become 0
    CharacterMapEncoding** encodings;
    CharacterMapEncoding* records; // the block the encoding pointers point into
    uint8_t* data;
    uint32_t dataLength;
    int16_t selected;
    uint16_t format;
    uint16_t platformId, encodingId;
};

// Reads the 'cmap' table the stream covers and chooses its subtable for the wanted platform
// and encoding (-1: any). An unsupported format of the chosen subtable fails with 10021.
CharacterMap* CharacterMap_Read(FontStream* s, FontMemory* mem, int16_t wantedPlatform, int16_t wantedEncoding);
void CharacterMap_Delete(CharacterMap* map);
// The glyph of character, 0 when none.
uint16_t CharacterMap_Lookup(const CharacterMap* map, uint16_t character);
// Reads the map of an sfnt font once (no 'cmap': nothing).
void FontObject_LoadCharacterMap(FontObject* font);
// The glyph of character in the font, 0 when none or without a map.
uint16_t FontObject_CharToGlyph(FontObject* font, uint16_t character);
// The same as an entry of its own: arms the exit of the font's context.
uint16_t FontObject_CharToGlyph(FontObject* font, uint16_t character, int* errorOut);

} // namespace ZoText
