#pragma once
// The font engine's memory context. Every block of the engine (font objects, tables, glyphs,
// streams) is taken from one context, which keeps it in a block table of fixed capacity and
// checks its guard bytes on every reallocation and release. Each block carries a header
// (magic 0xaa53c5aa, requested size, table slot) before the caller's bytes and the guard
// bytes 0x5a 0xf0 behind them. Seven scratch slots keep short-lived buffers (glyph record,
// point arrays, sub-stream, instructions, ...) alive from one glyph to the next.
//
// The context also holds the engine's error exit: code below the public entries never
// returns an error, it raises one with FontMemory_Fail. The public entry that armed the exit
// destroys the context and reports the code (10000..10025) to its caller, so after any
// failure every object of the context is gone.

#include <cstdint>

namespace ZoText {

inline constexpr uint32_t kFontMemoryStamp = 0xab1500ffu;
inline constexpr uint32_t kFontMemoryEndStamp = 0xa5a55a5au;
inline constexpr uint32_t kFontMemorySound = 0xaa005501u;
inline constexpr uint32_t kFontMemoryFailed = 0x5500aaffu;
inline constexpr uint32_t kFontBlockMagic = 0xaa53c5aau;
inline constexpr uint8_t kFontBlockGuard0 = 0x5a;
inline constexpr uint8_t kFontBlockGuard1 = 0xf0;
inline constexpr int kFontScratchSlots = 7;
inline constexpr int kFontMemoryDefaultCapacity = 501;

// Scratch slots.
inline constexpr int kScratchGlyph = 0;
inline constexpr int kScratchPoints = 1;
inline constexpr int kScratchSubStream = 2;
inline constexpr int kScratchInstructions = 3;
inline constexpr int kScratchConverter = 4;
inline constexpr int kScratchImage = 5;

// Error codes.
enum : int {
    kFontErrorNoMemoryContext = 10000,
    kFontErrorNoMatrix = 10001,
    kFontErrorBadResolution = 10002,
    kFontErrorBadLevel = 10003,
    kFontErrorNoOutline = 10005,
    kFontErrorBadScaler = 10007,
    kFontErrorOutOfMemory = 10008,
    kFontErrorDamagedBlock = 10009,
    kFontErrorTableFull = 10012,
    kFontErrorBadLiveCount = 10013,
    kFontErrorReallocFailed = 10014,
    kFontErrorBadSlot = 10015,
    kFontErrorNoFreeSlot = 10017,
    kFontErrorNotSound = 10019,
    kFontErrorCharacterMapFormat = 10021,
    kFontErrorOtherService = 10022,
    kFontErrorReadFailed = 10024,
    kFontErrorBadData = 10025,
};

// The header in front of every block's bytes; the fourth word keeps the caller's bytes
// 16-byte aligned.
struct FontBlockHeader
{
    uint32_t magic;
    uint32_t size;
    uint32_t slot;
    uint32_t reserved;
};
static_assert(sizeof(FontBlockHeader) == 16);

struct FontMemory
{
    uint32_t stamp;
    int32_t liveBlocks;
    int32_t capacity;
    FontBlockHeader** blocks; // capacity slots, null when empty
    // The error exit is armed by each public entry (see FontEngineExit.h); the context keeps
    // how many entries are armed on it.
    int32_t armedEntries;
    void* scratchBlock[kFontScratchSlots];
    uint32_t scratchSize[kFontScratchSlots];
    int32_t scratchFree[kFontScratchSlots];
    int32_t searchStart;
    uint32_t state;
    uint32_t endStamp;
};

// A new context with a table of capacity null slots; *errorOut 0. Fails with *errorOut 10008
// and null (never through the error exit).
FontMemory* FontMemory_Create(int* errorOut, int capacity);
// FontMemory_Create with capacity 501.
FontMemory* FontMemory_CreateDefault(int* errorOut);
// size bytes, not cleared. Fails 10008 (no memory, or a size that does not fit with its
// header and guard bytes), 10012 (table full), 10017 (no empty slot).
void* FontMemory_Alloc(FontMemory* mem, uint32_t size);
// The block moved to newSize bytes, its contents up to the smaller size kept; null for a null
// p. Fails 10009 (damaged block), 10013, 10014 (no memory), 10015 (bad slot).
void* FontMemory_Realloc(FontMemory* mem, void* p, uint32_t newSize);
// Releases p (null ignored). Fails 10009 (damaged block), 10015 (bad slot).
void FontMemory_Free(FontMemory* mem, void* p);
// At least size bytes: the slot's block when the slot is free (replaced when too small), an
// ordinary block when it is handed out.
void* FontMemory_GetScratch(FontMemory* mem, uint32_t size, int slot);
// Gives p back: marks the slot free when p is its block, else frees p.
void FontMemory_ReleaseScratch(FontMemory* mem, void* p, int slot);
// Frees the seven scratch blocks and makes every slot (null, 0, free).
void FontMemory_FreeAllScratch(FontMemory* mem);
// Frees the scratch blocks, every block still in the table, the table and the context.
void FontMemory_Destroy(FontMemory* mem);
// Frees every block of the table through the free hook without checks, then the table and the
// context. Null is ignored.
void FontMemory_DestroyAfterError(FontMemory* mem);
// Marks the context failed and leaves through its error exit with code; returns (doing
// nothing) for a null context.
void FontMemory_Fail(FontMemory* mem, int code);

} // namespace ZoText
