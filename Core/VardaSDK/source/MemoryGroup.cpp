/*
 * Routes each allocation to the allocator installed for its memory group and falls back to malloc
 * and free when none is set, so a block must be freed under the same group while the same
 * allocator is still installed.
 */
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdlib>

namespace Varda {

namespace {

class cSystemAllocator final : public IVardaAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t) override { return std::malloc(size); }
    void Free(void* block) override { std::free(block); }
};

cSystemAllocator gSystemAllocator;
IVardaAllocator* gAllocators[kMemoryGroupCount] = {};

IVardaAllocator& AllocatorOf(MemoryGroupId group)
{
    // Only the low seven bits pick the slot: group 0x83 looks up index 3.
    const uint32_t id = group & 0x7F;
    IVardaAllocator* allocator = id < kMemoryGroupCount ? gAllocators[id] : nullptr;
    return allocator ? *allocator : gSystemAllocator;
}

} // namespace

// Passing null restores the malloc fallback for the group. An out-of-range group returns null and
// changes nothing.
IVardaAllocator* SetGroupAllocator(MemoryGroupId group, IVardaAllocator* allocator)
{
    const uint32_t id = group & 0x7F;
    if (id >= kMemoryGroupCount)
        return nullptr;
    IVardaAllocator* previous = gAllocators[id];
    gAllocators[id] = allocator;
    return previous;
}

void* GroupAlloc(MemoryGroupId group, size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocatorOf(group).Alloc(size, nullptr, (group & kMemoryGroupTemporary) ? 0u : 1u);
}

void GroupFree(MemoryGroupId group, void* block)
{
    if (block)
        AllocatorOf(group).Free(block);
}

} // namespace Varda
