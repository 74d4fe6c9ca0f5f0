/*
 * Forwards each allocation and free to the global allocator, which is looked up anew at every
 * call; the overloads with a file and a line go through the shorter ones.
 */
#include "audio/game/layer/CoreAllocator.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

namespace Audio
{

void* CoreAllocator::AllocAligned(size_t size, const char*, uint32_t, size_t alignment, size_t alignmentOffset)
{
    ::GeneralAllocator* heap = Zo::GetGlobalAllocator();
    // Without a global allocator the request ends like a failed allocation, so callers have one
    // null case to check.
    return heap ? heap->MallocAligned(size, alignment, alignmentOffset, 0) : nullptr;
}

void* CoreAllocator::Alloc(size_t size, const char*, uint32_t)
{
    ::GeneralAllocator* heap = Zo::GetGlobalAllocator();
    return heap ? heap->Malloc(size, 0) : nullptr;
}

void CoreAllocator::Free(void* pointer, size_t)
{
    // Without a global allocator the call does nothing. The size is ignored, as the heap needs
    // only the pointer.
    if (::GeneralAllocator* heap = Zo::GetGlobalAllocator())
        heap->Free(pointer);
}

void* CoreAllocator::AllocAligned(size_t size, const char* name, uint32_t flags, size_t alignment,
                                  size_t alignmentOffset, const char*, int)
{
    return AllocAligned(size, name, flags, alignment, alignmentOffset);
}

void* CoreAllocator::Alloc(size_t size, const char* name, uint32_t flags, const char*, int)
{
    return Alloc(size, name, flags);
}

} // namespace Audio
