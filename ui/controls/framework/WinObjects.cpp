/*
 * Hands out memory with its source recorded in the 8 bytes before the object, so Free needs only
 * the object's address to return the block to the right allocator or heap.
 */
#include "ui/controls/framework/WinObjects.h"

#include <cstring>

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

namespace Zo::AxlWin {

namespace {

constexpr size_t kHeaderSize = 8;
std::atomic<ICoreAllocator*> gAllocator{nullptr};

} // namespace

void SetAllocator(ICoreAllocator* allocator) { gAllocator.store(allocator, std::memory_order_release); }

ICoreAllocator* GetAllocator() { return gAllocator.load(std::memory_order_acquire); }

void* Allocate(size_t size, size_t alignment, const char* tag, ICoreAllocator* allocator)
{
    if (alignment == 0)
        alignment = 1;
    // Rounds up to a multiple of 8: 1 gives (0 | 7) + 1 = 8, and 12 gives (11 | 7) + 1 = 16.
    alignment = ((alignment - 1) | 7) + 1;
    // Otherwise size + 8 could wrap round to a tiny block.
    if (size > SIZE_MAX - kHeaderSize)
        return nullptr;
    // The header size is also passed as the alignment offset, because the object must be aligned,
    // not the block start.
    void* block = allocator ? allocator->Alloc(size + kHeaderSize, tag, 0, alignment, kHeaderSize)
                            : TaggedAllocAligned(size + kHeaderSize, alignment, kHeaderSize, tag, 0);
    if (!block)
        return nullptr;
    std::memcpy(block, &allocator, sizeof(allocator));
    return static_cast<char*>(block) + kHeaderSize;
}

ICoreAllocator* AllocatorOf(const void* object)
{
    ICoreAllocator* allocator = nullptr;
    if (object)
        std::memcpy(&allocator, static_cast<const char*>(object) - kHeaderSize, sizeof(allocator));
    return allocator;
}

void Free(void* object)
{
    if (!object)
        return;
    void* block = static_cast<char*>(object) - kHeaderSize;
    if (ICoreAllocator* allocator = AllocatorOf(object))
        allocator->Free(block, 0);
    else
        TaggedFree(block);
}

} // namespace Zo::AxlWin
