/*
 * Carves chunks into equal-sized items and threads the free ones on a list whose links are stored
 * in the items themselves. Init settles sizes and functions and, for a pool without chunks, goes
 * on to AddMemory, which Allocate also calls when the list is empty. A second list joins the
 * chunks through their headers for FreeAllMemory to walk. No lock is taken, so callers must
 * serialise access to a pool.
 */
#include "Core/AxlKernel/memory/GrowablePool.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <bit>
#include <limits>

namespace Zo::StdC {

namespace {

constexpr uint32_t kInvalidSize = 0xFFFFFFFFu;
constexpr uint32_t kMaxAlignment = 1u << 16;

void* DefaultAlloc(size_t size, void*)
{
    return Zo::TaggedAlloc(size, "ZoStdC/GrowablePool", 0);
}

void DefaultFree(void* memory, void*)
{
    Zo::TaggedFree(memory);
}

} // namespace

GrowablePool::GrowablePool(uint32_t itemSize, uint32_t alignment, uint32_t itemsPerChunk, void* memory,
                           size_t memorySize, AllocFunction allocFunction, FreeFunction freeFunction, void* context)
    : mpAllocFunction(DefaultAlloc), mpFreeFunction(DefaultFree)
{
    // The defaults are set before this call because Init keeps the current function when given
    // null. Its result is dropped: after a failed first chunk the free list is empty and Allocate
    // tries again.
    Init(itemSize, alignment, itemsPerChunk, memory, memorySize, allocFunction, freeFunction, context);
}

bool GrowablePool::Init(uint32_t itemSize, uint32_t alignment, uint32_t itemsPerChunk, void* memory,
                        size_t memorySize, AllocFunction allocFunction, FreeFunction freeFunction, void* context)
{
    // Capping first keeps the argument within the range of std::bit_ceil; 12 becomes 16.
    if (alignment)
        mnAlignment = std::bit_ceil(alignment > kMaxAlignment ? kMaxAlignment : alignment);
    if (itemSize)
    {
        uint64_t size = itemSize < sizeof(void*) ? sizeof(void*) : itemSize; // a free item holds the link
        // With alignment 8, size 20 gives 27 / 8 * 8 = 24, so consecutive items stay aligned.
        size = (size + mnAlignment - 1) / mnAlignment * mnAlignment;
        mnItemSize = size > kInvalidSize - 1 ? 0 : uint32_t(size);
    }
    else if (mnItemSize)
    {
        // Keep the item size a multiple of a changed alignment.
        mnItemSize = (mnItemSize + mnAlignment - 1) / mnAlignment * mnAlignment;
    }
    if (itemsPerChunk)
        mnItemsPerChunk = itemsPerChunk;
    if (allocFunction)
        mpAllocFunction = allocFunction;
    if (freeFunction)
        mpFreeFunction = freeFunction;
    mpContext = context;

    if (!mpChunkList && mnItemSize)
        return AddMemory(memory, memorySize);
    return true;
}

bool GrowablePool::AddMemory(void* memory, size_t size)
{
    if (mnItemSize == 0)
        return false;
    const bool callerMemory = memory != nullptr;
    if (!callerMemory)
    {
        if (size == 0)
        {
            // With 8-byte pointers, 128 items of 24 bytes ask for 130 * 24 + 20 = 3140 bytes; the
            // 64-bit product cannot wrap before the check.
            const uint64_t wanted = (uint64_t(mnItemsPerChunk) + 2) * mnItemSize + kChunkOverhead;
            if (wanted >= kInvalidSize)
                return false;
            size = size_t(wanted);
        }
    }
    if (size >= kInvalidSize) // the chunk header records the size in 32 bits
        return false;

    // Items start at the first multiple of the alignment after the header; they must all lie
    // wholly inside the chunk.
    auto fits = [&](void* chunk, uintptr_t& first, size_t& count) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(chunk);
        const uintptr_t afterHeader = begin + sizeof(ChunkHeader);
        // The mask needs a power-of-two alignment. In a small chunk first may pass end, hence the
        // test before the unsigned subtraction.
        first = (afterHeader + mnAlignment - 1) & ~uintptr_t(mnAlignment - 1);
        const uintptr_t end = begin + size;
        count = first <= end ? (end - first) / mnItemSize : 0;
        return count > 0;
    };

    uintptr_t first = 0;
    size_t count = 0;
    if (callerMemory)
    {
        if (reinterpret_cast<uintptr_t>(memory) % alignof(ChunkHeader) != 0 || !fits(memory, first, count))
            return false;
    }
    else
    {
        memory = mpAllocFunction(size, mpContext);
        if (!memory)
            return false;
        // The padding before the first item depends on the address, so the fit is checked only
        // after allocating.
        if (reinterpret_cast<uintptr_t>(memory) % alignof(ChunkHeader) != 0 || !fits(memory, first, count))
        {
            mpFreeFunction(memory, mpContext);
            return false;
        }
    }

    auto* chunk = static_cast<ChunkHeader*>(memory);
    chunk->mpNext = mpChunkList;
    chunk->mnSize = uint32_t(size);
    chunk->mbCallerMemory = callerMemory ? 1u : 0u;
    mpChunkList = chunk;

    // The chunk's items, in address order, then whatever was still free before.
    auto* base = static_cast<unsigned char*>(memory);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
    unsigned char* item = base + (first - begin);
    // Three items become 0 -> 1 -> 2 -> old list; memcpy copes with items aligned to less than a
    // pointer.
    for (size_t i = 0; i + 1 < count; ++i, item += mnItemSize)
    {
        void* next = item + mnItemSize;
        std::memcpy(item, &next, sizeof next);
    }
    std::memcpy(item, &mpFreeList, sizeof mpFreeList);
    mpFreeList = base + (first - begin);
    return true;
}

bool GrowablePool::FreeAllMemory()
{
    ChunkHeader* chunk = mpChunkList;
    mpChunkList = nullptr;
    mpFreeList = nullptr;
    // The link is read before the chunk is freed, because the header lies inside that memory.
    while (chunk)
    {
        ChunkHeader* next = chunk->mpNext;
        if (!chunk->mbCallerMemory)
            mpFreeFunction(chunk, mpContext);
        chunk = next;
    }
    return true;
}

} // namespace Zo::StdC
