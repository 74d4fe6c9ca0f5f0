#pragma once
// ObjectPool: small records carved once from one block of a memory group, handed out from a
// free list; when the block is used up, items are separate allocations.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>
#include <cstdint>

namespace Varda {

class ObjectPool
{
public:
    explicit ObjectPool(MemoryGroupId group = kMemoryGroupSdk) : mGroup(group) {}
    ~ObjectPool() { release(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Once: count items of size bytes (at least a pointer each). False when memory ran out.
    bool carve(size_t count, size_t size);
    // The first free item, else a separate allocation; null when memory ran out.
    void* take(size_t size);
    // Items of the block go back to the front of the free list; others are freed.
    void giveBack(void* item);
    // Frees the block (items still out must not be given back afterwards).
    void release();
    bool owns(const void* item) const { return item >= mStart && item < mEnd; }

private:
    struct FreeItem
    {
        FreeItem* mNext;
    };
    FreeItem* mFree = nullptr;
    unsigned char* mStart = nullptr;
    unsigned char* mEnd = nullptr;
    MemoryGroupId mGroup;
};

} // namespace Varda
