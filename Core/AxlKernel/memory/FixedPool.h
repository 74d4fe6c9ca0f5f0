#pragma once
// A pool of equal-sized items threaded as a free list through caller memory (the node pools
// of fixed-capacity hash containers). A free item holds the address of the next free item in
// its first word; the last holds null.

#include <cstddef>
#include <cstring>

namespace Zo::StdC {

class FixedPool
{
public:
    FixedPool() = default;
    FixedPool(void* memory, size_t memorySize, size_t itemSize, size_t alignment)
    {
        Init(memory, memorySize, itemSize, alignment);
    }

    // Threads the free list through every item that lies wholly inside the memory. Nothing
    // happens for null memory. An alignment of 0 counts as 1; items are at least a pointer in
    // size and their size is a multiple of the alignment.
    void Init(void* memory, size_t memorySize, size_t itemSize, size_t alignment);

    // Pops a free item; null when the pool is exhausted.
    void* Allocate()
    {
        void* item = mpHead;
        if (item)
            std::memcpy(&mpHead, item, sizeof mpHead);
        return item;
    }

    // Gives an item of this pool back.
    void Free(void* item)
    {
        if (!item)
            return;
        std::memcpy(item, &mpHead, sizeof mpHead);
        mpHead = item;
    }

    bool IsEmpty() const { return mpHead == nullptr; }
    void* GetHead() const { return mpHead; }

    // The item size Init uses for a requested size and alignment.
    static size_t ItemSize(size_t itemSize, size_t alignment);

private:
    void* mpHead = nullptr;
};

} // namespace Zo::StdC
