/*
 * Hides the owning allocator in front of each block, so that freeing needs only the address. A
 * request for 100 bytes allocates 108, stores the allocator pointer at the start and returns the
 * address 8 bytes in; FreeWithAllocatorPrefix steps back by 8 to find it.
 */
#include "Core/AxlKernel/io/AllocWithAllocatorPrefix.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstddef>
#include <cstring>

namespace Zo::IO {

namespace {

constexpr size_t kHeader = 8;
static_assert(sizeof(ICoreAllocator*) <= kHeader);

void* AllocPrefixed(uint32_t size, ICoreAllocator* allocator, const char* name, int32_t flags)
{
    // Resolved before it is stored, so the header names the allocator that really made the block.
    if (!allocator)
        allocator = GetDefaultAllocator();
    // Aligned so that the address after the header suits any object placed there.
    auto* block = static_cast<uint8_t*>(
        allocator->Alloc(size_t(size) + kHeader, name, flags, alignof(std::max_align_t), kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &allocator, sizeof(allocator));
    return block + kHeader;
}

} // namespace

void* AllocWithAllocatorPrefix(uint32_t size, const char* name, int32_t flags)
{
    return AllocPrefixed(size, nullptr, name, flags);
}

void* AllocWithAllocatorPrefix(uint32_t size, ICoreAllocator* allocator, const char* name)
{
    return AllocPrefixed(size, allocator, name, 0);
}

void FreeWithAllocatorPrefix(void* block)
{
    if (!block)
        return;
    // Valid only for addresses returned by the functions above; before any other pointer,
    // unrelated bytes would be taken for an allocator.
    uint8_t* header = static_cast<uint8_t*>(block) - kHeader;
    ICoreAllocator* allocator;
    std::memcpy(&allocator, header, sizeof(allocator));
    // The allocator gets back the address it handed out, not the one the caller held.
    allocator->Free(header, 0);
}

} // namespace Zo::IO
