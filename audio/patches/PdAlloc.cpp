/*
 * Routes allocations through one replaceable allocator and hands out zeroed memory. A block is
 * freed through whichever allocator is installed at that moment, so a swap has to happen while no
 * block of the old one is alive.
 */
#include "audio/patches/PdAlloc.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <algorithm>
#include <cstring>

namespace ZoPd {

namespace {

Zo::ICoreAllocator* gAllocator = nullptr;

} // namespace

Zo::ICoreAllocator* SetPdAllocator(Zo::ICoreAllocator* allocator)
{
    Zo::ICoreAllocator* previous = GetPdAllocator();
    gAllocator = allocator;
    return previous;
}

Zo::ICoreAllocator* GetPdAllocator()
{
    return gAllocator ? gAllocator : Zo::GetDefaultCoreAllocator();
}

void* PdAlloc(size_t size, const char* tag)
{
    if (size == 0)
        size = 1;
    void* block = GetPdAllocator()->Alloc(size, tag, 0);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void PdFree(void* block, size_t)
{
    // Callers' sizes are not relied on: the allocator is told it does not know the size.
    if (block)
        GetPdAllocator()->Free(block, 0);
}

void* PdRealloc(void* block, size_t oldSize, size_t newSize, const char* tag)
{
    // Matches PdAlloc, which turns 0 into 1: such a block has one byte that may be copied, and
    // sizes 0 and 1 count as equal.
    oldSize = std::max<size_t>(oldSize, 1);
    newSize = std::max<size_t>(newSize, 1);
    if (oldSize == newSize && block)
        return block;
    void* grown = PdAlloc(newSize, tag);
    if (!grown)
        return nullptr;
    if (block)
    {
        std::memcpy(grown, block, std::min(oldSize, newSize));
        PdFree(block, oldSize);
    }
    return grown;
}

} // namespace ZoPd
