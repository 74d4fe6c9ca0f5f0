/*
 * Hands out guarded blocks and records the address of each in a table, so that the whole context
 * can be torn down without help from the block owners. A block is checked through its header,
 * guard bytes and table slot before it is resized or freed. Scratch slots sit on top of the
 * ordinary allocation and keep their blocks between uses. Failures mark the context and throw, so
 * state is put in order before each call that can fail.
 */
#include "text/engine/FontMemory.h"

#include "text/engine/FontEngineExit.h"
#include "text/engine/FontEngineHooks.h"

#include <cstring>

namespace ZoText {

namespace {

// Held in 64 bits, so that adding it to a 32-bit size cannot wrap. A request for 100 bytes takes
// 16 + 100 + 2 = 118.
constexpr uint64_t kBlockOverhead = sizeof(FontBlockHeader) + 2;

uint8_t* UserBytes(FontBlockHeader* header) { return reinterpret_cast<uint8_t*>(header + 1); }

FontBlockHeader* HeaderOf(void* p) { return static_cast<FontBlockHeader*>(p) - 1; }

void WriteGuard(FontBlockHeader* header)
{
    // The guard follows the requested size directly, without padding: for a size of 10 it is bytes
    // 10 and 11. It is written bytewise because that address may be odd.
    uint8_t* guard = UserBytes(header) + header->size;
    guard[0] = kFontBlockGuard0;
    guard[1] = kFontBlockGuard1;
}

// The magic and the guard bytes behind the recorded size must be intact.
void CheckBlock(FontMemory* mem, FontBlockHeader* header)
{
    if (header->magic != kFontBlockMagic) {
        FontMemory_Fail(mem, kFontErrorDamagedBlock);
        return;
    }
    const uint8_t* guard = UserBytes(header) + header->size;
    if (guard[0] != kFontBlockGuard0 || guard[1] != kFontBlockGuard1)
        FontMemory_Fail(mem, kFontErrorDamagedBlock);
}

// The block's recorded slot must lie in the table and hold the block.
void CheckSlot(FontMemory* mem, FontBlockHeader* header)
{
    // The range test comes first, because a damaged slot number would index outside the table.
    if (header->slot >= uint32_t(mem->capacity) || mem->blocks[header->slot] != header)
        FontMemory_Fail(mem, kFontErrorBadSlot);
}

} // namespace

FontMemory* FontMemory_Create(int* errorOut, int capacity)
{
    *errorOut = 0;
    if (capacity < 1) {
        *errorOut = kFontErrorOutOfMemory;
        return nullptr;
    }
    auto* mem = static_cast<FontMemory*>(FontEngineAlloc(sizeof(FontMemory)));
    if (!mem) {
        *errorOut = kFontErrorOutOfMemory;
        return nullptr;
    }
    std::memset(mem, 0, sizeof(FontMemory));
    mem->blocks = static_cast<FontBlockHeader**>(FontEngineAlloc(sizeof(FontBlockHeader*) * size_t(capacity)));
    if (!mem->blocks) {
        FontEngineFree(mem);
        *errorOut = kFontErrorOutOfMemory;
        return nullptr;
    }
    for (int i = 0; i < capacity; ++i)
        mem->blocks[i] = nullptr;
    mem->stamp = kFontMemoryStamp;
    mem->state = kFontMemorySound;
    mem->endStamp = kFontMemoryEndStamp;
    mem->capacity = capacity;
    for (int i = 0; i < kFontScratchSlots; ++i)
        mem->scratchFree[i] = 1;
    return mem;
}

FontMemory* FontMemory_CreateDefault(int* errorOut) { return FontMemory_Create(errorOut, kFontMemoryDefaultCapacity); }

void* FontMemory_Alloc(FontMemory* mem, uint32_t size)
{
    // A size within the header and guard bytes of 4 GiB would wrap in a 32-bit total.
    if (uint64_t(size) + kBlockOverhead > 0xFFFFFFFFull) {
        FontMemory_Fail(mem, kFontErrorOutOfMemory);
        return nullptr;
    }
    auto* header = static_cast<FontBlockHeader*>(FontEngineAlloc(size_t(size + kBlockOverhead)));
    if (!header) {
        FontMemory_Fail(mem, kFontErrorOutOfMemory);
        return nullptr;
    }
    header->magic = kFontBlockMagic;
    header->size = size;
    header->slot = 0;
    header->reserved = 0;
    WriteGuard(header);
    // The new block is not in the table yet, so teardown after the failure would not find it. It
    // has to be freed here first.
    if (mem->liveBlocks >= mem->capacity) {
        FontEngineFree(header);
        FontMemory_Fail(mem, kFontErrorTableFull);
        return nullptr;
    }
    // The search starts at the slot where the last one ended and wraps round the table, so a run
    // of allocations does not rescan the filled front each time.
    int32_t slot = mem->searchStart;
    bool taken = false;
    for (int32_t probe = 0; probe < mem->capacity; ++probe) {
        if (slot < 0 || slot >= mem->capacity)
            slot = 0;
        if (!mem->blocks[slot]) {
            mem->blocks[slot] = header;
            header->slot = uint32_t(slot);
            ++mem->liveBlocks;
            taken = true;
            break;
        }
        if (probe + 1 < mem->capacity)
            slot = (slot + 1) % mem->capacity;
    }
    mem->searchStart = slot;
    // Reached when liveBlocks promised room but every slot was probed and found filled.
    if (!taken) {
        FontEngineFree(header);
        FontMemory_Fail(mem, kFontErrorNoFreeSlot);
        return nullptr;
    }
    return UserBytes(header);
}

void* FontMemory_Realloc(FontMemory* mem, void* p, uint32_t newSize)
{
    // Unlike the C library's realloc, a null p allocates nothing.
    if (!p)
        return nullptr;
    FontBlockHeader* header = HeaderOf(p);
    CheckBlock(mem, header);
    if (mem->liveBlocks < 1 || mem->liveBlocks > mem->capacity) {
        FontMemory_Fail(mem, kFontErrorBadLiveCount);
        return nullptr;
    }
    // The slot is checked before the new address is stored in it.
    CheckSlot(mem, header);
    if (uint64_t(newSize) + kBlockOverhead > 0xFFFFFFFFull) {
        FontMemory_Fail(mem, kFontErrorReallocFailed);
        return nullptr;
    }
    // Read before the block moves, since header may point to released memory afterwards.
    const uint32_t slot = header->slot;
    auto* moved = static_cast<FontBlockHeader*>(FontEngineRealloc(header, size_t(newSize + kBlockOverhead)));
    if (!moved) {
        FontMemory_Fail(mem, kFontErrorReallocFailed);
        return nullptr;
    }
    // Stored before the check below, so that teardown after a failure frees the new address and
    // not the old one.
    mem->blocks[slot] = moved;
    if (moved->magic != kFontBlockMagic) {
        FontMemory_Fail(mem, kFontErrorDamagedBlock);
        return nullptr;
    }
    moved->size = newSize;
    WriteGuard(moved);
    return UserBytes(moved);
}

void FontMemory_Free(FontMemory* mem, void* p)
{
    if (!p)
        return;
    FontBlockHeader* header = HeaderOf(p);
    CheckBlock(mem, header);
    CheckSlot(mem, header);
    mem->blocks[header->slot] = nullptr;
    --mem->liveBlocks;
    FontEngineFree(header);
}

void* FontMemory_GetScratch(FontMemory* mem, uint32_t size, int slot)
{
    // A slot that is already handed out, or a number outside the table of slots, falls back to an
    // ordinary block. Nested users of one slot therefore get separate buffers, and
    // FontMemory_ReleaseScratch tells the two cases apart by address.
    if (slot < 0 || slot >= kFontScratchSlots || !mem->scratchFree[slot])
        return FontMemory_Alloc(mem, size);
    mem->scratchFree[slot] = 0;
    if (size > mem->scratchSize[slot] || !mem->scratchBlock[slot]) {
        void* old = mem->scratchBlock[slot];
        // The slot is emptied before the free and the allocation, either of which can throw, so it
        // never points to a released block. The old contents are not carried over to the larger
        // block.
        mem->scratchBlock[slot] = nullptr;
        mem->scratchSize[slot] = 0;
        FontMemory_Free(mem, old);
        mem->scratchBlock[slot] = FontMemory_Alloc(mem, size);
        mem->scratchSize[slot] = size;
    }
    return mem->scratchBlock[slot];
}

void FontMemory_ReleaseScratch(FontMemory* mem, void* p, int slot)
{
    // A slot's block stays allocated with its recorded size, ready for the next
    // FontMemory_GetScratch. Only a fallback block is really freed.
    if (slot >= 0 && slot < kFontScratchSlots && p && p == mem->scratchBlock[slot]) {
        mem->scratchFree[slot] = 1;
        return;
    }
    FontMemory_Free(mem, p);
}

void FontMemory_FreeAllScratch(FontMemory* mem)
{
    for (int i = 0; i < kFontScratchSlots; ++i) {
        void* block = mem->scratchBlock[i];
        mem->scratchBlock[i] = nullptr;
        mem->scratchSize[i] = 0;
        mem->scratchFree[i] = 1;
        FontMemory_Free(mem, block);
    }
}

void FontMemory_Destroy(FontMemory* mem)
{
    if (!mem)
        return;
    try {
        FontMemory_FreeAllScratch(mem);
    } catch (const FontEngineFailure&) {
        // A damaged scratch block: everything goes below without further checks.
    }
    // Blocks a caller did not give back go with the context rather than being lost.
    FontMemory_DestroyAfterError(mem);
}

// Reads only the table and not the block headers, so a damaged block cannot raise a second failure
// during cleanup. The table goes before the context that points to it.
void FontMemory_DestroyAfterError(FontMemory* mem)
{
    if (!mem)
        return;
    for (int32_t i = 0; i < mem->capacity; ++i) {
        if (mem->blocks[i])
            FontEngineFree(mem->blocks[i]);
    }
    FontEngineFree(mem->blocks);
    mem->stamp = 0;
    mem->endStamp = 0;
    FontEngineFree(mem);
}

// With a context this does not come back to the caller; the returns written after calls to it take
// effect only for a null one.
void FontMemory_Fail(FontMemory* mem, int code)
{
    if (!mem)
        return;
    mem->state = kFontMemoryFailed;
    throw FontEngineFailure{mem, code};
}

} // namespace ZoText
