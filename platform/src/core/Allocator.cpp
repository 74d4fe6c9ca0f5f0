/*
 * Serves memory by kind through the current allocator, falling back to one built on the aligned
 * memory hooks. AllocBlock and FreeBlock wrap a single block in the multi-kind calls, so an
 * allocator only has to implement Alloc and Free.
 */
#include "platform/src/core/Allocator.h"

#include "platform/src/core/MemoryHooks.h"

#include <mutex>

namespace tz::core {

namespace {
AlignedMemoryHooksUse sHooksUse;
IAllocator* sCurrent = nullptr;
} // namespace

// Works on a local set holding just the two blocks, so that Free is not handed kinds 0 and 2.
void IAllocator::FreeDisposable(MemoryBlocks* blocks)
{
    MemoryBlocks disposable;
    disposable.blocks[1] = blocks->blocks[1];
    disposable.blocks[3] = blocks->blocks[3];
    blocks->blocks[1] = nullptr;
    blocks->blocks[3] = nullptr;
    Free(&disposable);
}

void* IAllocator::AllocBlock(uint32_t size, uint32_t alignment, uint32_t kind)
{
    if (kind >= kMemoryKindCount)
        return nullptr;
    MemoryRequirement r;
    r.kinds[kind] = {size, alignment};
    MemoryBlocks b;
    Alloc(&b, r, 0);
    return b.blocks[kind];
}

void IAllocator::FreeBlock(void* block, uint32_t kind)
{
    if (!block || kind >= kMemoryKindCount)
        return;
    MemoryBlocks b;
    b.blocks[kind] = block;
    Free(&b);
}

// A kind of size 0 gets no block. The return value is result in any case, so failure shows only as
// a null block for a kind of non-zero size.
MemoryBlocks* DefaultAllocator::Alloc(MemoryBlocks* result, const MemoryRequirement& requirement, uint32_t)
{
    *result = MemoryBlocks{};
    AlignedAllocHook alloc = GetAlignedAllocHook();
    for (uint32_t k = 0; k < kMemoryKindCount; ++k)
        if (requirement.kinds[k].size != 0 && alloc)
            result->blocks[k] = alloc(requirement.kinds[k].size, requirement.kinds[k].alignment);
    return result;
}

void DefaultAllocator::Free(MemoryBlocks* blocks)
{
    AlignedFreeHook release = GetAlignedFreeHook();
    if (!release)
        return;
    for (void* b : blocks->blocks)
        release(b); // the hook accepts null
}

void SetAllocator(IAllocator* allocator) { sCurrent = allocator; }

// An allocator set before the first call is kept; the default is filled in once, when none was set
// by then.
IAllocator* GetAllocator()
{
    static DefaultAllocator sDefault;
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        if (!sCurrent)
            sCurrent = &sDefault;
    });
    return sCurrent;
}

} // namespace tz::core
