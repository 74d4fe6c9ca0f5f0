#pragma once
// Font input streams: every font file and every table inside one is read through a
// FontStream, from font data in memory or through a read function the engine's user supplies.
// Sub-streams cover one table: they share the parent's data or read function, see only their
// range, and (over a read function) keep a 512-byte read-ahead cache. Positions are absolute
// (indexes into the data, or positions handed to the read function); values are big-endian.
// Reads past a stream's end fail with 10025, read-function failures with 10024, through the
// error exit of the stream's memory context.

#include <cstdint>

namespace ZoText {

struct FontMemory;

// Reads count bytes at the absolute position into destination; negative on failure.
using FontStreamReadFn = int32_t (*)(void* client, void* destination, uint32_t position, int32_t count);

inline constexpr uint8_t kStreamTopLevel = 4;
inline constexpr uint8_t kStreamSub = 2;
inline constexpr uint8_t kStreamOwnsData = 1;
inline constexpr uint32_t kStreamCacheSize = 512;

struct FontStream
{
    const uint8_t* base; // memory: the data; cached: cache; direct: null
    FontStreamReadFn readFn;
    void* client;
    uint8_t byteBuffer;
    uint8_t cache[kStreamCacheSize];
    int32_t preloadLeft;
    uint32_t cacheCount;
    uint32_t cachePosition;
    uint32_t position;
    uint32_t end;
    uint32_t origin;
    uint8_t ownership;
    FontMemory* memory;
    uint8_t convertedInPlace;
};

// Constructors: with errorOut, the exit is armed there (0 on success; on failure the code, the
// context destroyed and null); without, failures go to the caller's armed entry.
// A memory stream over data (not copied): origin 0, end length.
FontStream* FontStream_NewMemory(FontMemory* mem, const uint8_t* data, uint32_t length, int* errorOut);
// The same constructor under the name the engine's users call.
FontStream* FontStream_OpenMemory(FontMemory* mem, const uint8_t* data, uint32_t length, int* errorOut);
// A direct stream over readFn: origin 0, end length.
FontStream* FontStream_NewCallback(FontMemory* mem, void* client, FontStreamReadFn readFn, uint32_t length, int* errorOut);
// A sub-stream over [offset, offset + length) of parent (from scratch slot 2 when useScratch),
// preloaded with length bytes; a range that passes the parent's end fails with 10025.
FontStream* FontStream_NewSub(FontMemory* mem, FontStream* parent, uint32_t offset, uint32_t length, bool useScratch,
                              int* errorOut);
// Releases s (null: nothing, 0). Returns the error code written (0 without errorOut).
int FontStream_Release(FontStream* s, int* errorOut);

uint8_t FontStream_ReadUInt8(FontStream* s);
uint16_t FontStream_ReadUInt16(FontStream* s);
uint32_t FontStream_ReadUInt32(FontStream* s);
// n bytes into dst (n <= 0: nothing); bulk reads bypass the cache.
void FontStream_ReadBytes(FontStream* s, void* dst, int32_t n);
// Little-endian base-128: 7 bits a byte, while the top bit is set.
uint32_t FontStream_ReadVarUInt(FontStream* s);

void FontStream_Rewind(FontStream* s);
void FontStream_Seek(FontStream* s, uint32_t offset);
uint32_t FontStream_Tell(const FontStream* s);
uint32_t FontStream_Length(const FontStream* s);
// The stream's bytes at its origin; a stream over a read function reads them all into a
// buffer it then owns and reads from.
const uint8_t* FontStream_GetWholeContents(FontStream* s);

} // namespace ZoText
