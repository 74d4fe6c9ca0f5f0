#pragma once
// Blocks that remember the core allocator that made them.
//
// A hidden header of kCoreAllocatorHeaderSize bytes lies right before the returned address;
// its first word holds the Zo::ICoreAllocator, the rest is unused. The header is two native
// words (16 bytes on 64-bit) and blocks are aligned to kCoreAllocatorBlockAlignment (16), so
// an object placed in the block is aligned for every fundamental type. Whoever frees the block
// needs no other knowledge than its address.

#include <cstddef>
#include <new>
#include <utility>

#include "Core/AxlKernel/memory/ICoreAllocator.h"

namespace Zo {

inline constexpr size_t kCoreAllocatorHeaderSize = 2 * sizeof(void*);
inline constexpr size_t kCoreAllocatorBlockAlignment = alignof(std::max_align_t);
static_assert(kCoreAllocatorHeaderSize % kCoreAllocatorBlockAlignment == 0,
              "the header keeps the block aligned");

// size bytes from the default core allocator under name with flags; null on failure.
void* NewWithCoreAllocator(size_t size, const char* name, int flags);
// size bytes from allocator (null: the default core allocator) under name, flags 0.
void* NewWithCoreAllocator(size_t size, ICoreAllocator* allocator, const char* name);
// size bytes from the default core allocator under the name "ZoneObject".
void* NewWithCoreAllocator(size_t size);

// Gives a block made by NewWithCoreAllocator back to the allocator in its header; null is
// ignored.
void DeleteWithCoreAllocator(void* block);

// The allocator recorded in a block's header.
ICoreAllocator* GetCoreAllocatorOf(const void* block);

// Constructs a T in a block from allocator (null: the default); null when allocation fails.
template <class T, class... Args>
T* NewObjectWithCoreAllocator(ICoreAllocator* allocator, const char* name, Args&&... args)
{
    static_assert(alignof(T) <= kCoreAllocatorBlockAlignment, "over-aligned types need their own allocation");
    void* block = NewWithCoreAllocator(sizeof(T), allocator, name);
    return block ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object made by NewObjectWithCoreAllocator and frees its block; null is ignored.
template <class T>
void DeleteObjectWithCoreAllocator(T* object)
{
    if (!object)
        return;
    object->~T();
    DeleteWithCoreAllocator(const_cast<void*>(static_cast<const volatile void*>(object)));
}

} // namespace Zo
