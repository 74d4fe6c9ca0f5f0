/*
 * Allocates blocks with the owning allocator's address stored just before them, so that a block
 * can be freed from its address alone. The allocator must therefore outlive its blocks.
 */
#include "Core/AxlKernel/memory/CoreAllocatorNew.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <cstring>
#include <limits>

namespace Zo {

namespace {

void* NewBlock(size_t size, ICoreAllocator* allocator, const char* name, int flags)
{
    // Without this check the sum below would wrap to a small number and yield a block far shorter
    // than asked for.
    if (size > std::numeric_limits<size_t>::max() - kCoreAllocatorHeaderSize)
        return nullptr;
    // On 64-bit, a request for 100 bytes asks for 116 and returns the address 16 bytes in.
    void* header = allocator->Alloc(size + kCoreAllocatorHeaderSize, name, flags, kCoreAllocatorBlockAlignment,
                                    kCoreAllocatorHeaderSize);
    if (!header)
        return nullptr;
    std::memset(header, 0, kCoreAllocatorHeaderSize);
    std::memcpy(header, &allocator, sizeof allocator);
    return static_cast<unsigned char*>(header) + kCoreAllocatorHeaderSize;
}

} // namespace

void* NewWithCoreAllocator(size_t size, const char* name, int flags)
{
    return NewBlock(size, GetDefaultCoreAllocator(), name, flags);
}

void* NewWithCoreAllocator(size_t size, ICoreAllocator* allocator, const char* name)
{
    return NewBlock(size, allocator ? allocator : GetDefaultCoreAllocator(), name, 0);
}

void* NewWithCoreAllocator(size_t size)
{
    return NewBlock(size, GetDefaultCoreAllocator(), "ZoneObject", 0);
}

ICoreAllocator* GetCoreAllocatorOf(const void* block)
{
    if (!block)
        return nullptr;
    ICoreAllocator* allocator = nullptr;
    // Valid only for addresses returned by NewBlock; for others these bytes are not a header.
    std::memcpy(&allocator, static_cast<const unsigned char*>(block) - kCoreAllocatorHeaderSize, sizeof allocator);
    return allocator;
}

void DeleteWithCoreAllocator(void* block)
{
    if (!block)
        return;
    // Free must get the address that Alloc returned, which is the header, not the caller's block.
    GetCoreAllocatorOf(block)->Free(static_cast<unsigned char*>(block) - kCoreAllocatorHeaderSize, 0);
}

} // namespace Zo
