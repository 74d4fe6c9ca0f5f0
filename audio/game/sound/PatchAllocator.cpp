/*
 * Passes the allocator interface on to the tagged heap functions; blocks without a name get the
 * tag "ZoPd", and Free needs only the pointer, not the size.
 */
#include "audio/game/sound/PatchAllocator.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

namespace Sound
{

void* cPatchAllocator::Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset)
{
    return Zo::TaggedAllocAligned(size, alignment, alignmentOffset, name ? name : "ZoPd", flags);
}

void* cPatchAllocator::Alloc(size_t size, const char* name, int flags)
{
    return Zo::TaggedAlloc(size, name ? name : "ZoPd", flags);
}

void cPatchAllocator::Free(void* block, size_t) { Zo::TaggedFree(block); }

} // namespace Sound
