#include "Core/AxlKernel/memory/FixedPool.h"

#include <cstdint>

namespace Zo::StdC {

size_t FixedPool::ItemSize(size_t itemSize, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (itemSize < sizeof(void*))
        itemSize = sizeof(void*); // a free item holds the link
    // Rounded up to the alignment so that every item, not just the first, is aligned.
    return (itemSize + alignment - 1) / alignment * alignment;
}

void FixedPool::Init(void* memory, size_t memorySize, size_t itemSize, size_t alignment)
{
    if (!memory)
        return;
    if (alignment == 0)
        alignment = 1;
    const size_t size = ItemSize(itemSize, alignment);
    if (size < itemSize) // wrapped
    {
        mpHead = nullptr;
        return;
    }
    const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t end = begin + memorySize;
    const uintptr_t first = begin + (alignment - begin % alignment) % alignment;

    // Links are written byte-wise: with an alignment below a pointer's they may be unaligned.
    auto* base = static_cast<unsigned char*>(memory);
    void* head = nullptr;
    void* previous = nullptr;
    for (uintptr_t item = first; item <= end && end - item >= size; item += size)
    {
        void* p = base + (item - begin);
        if (previous)
            std::memcpy(previous, &p, sizeof p);
        else
            head = p;
        previous = p;
    }
    if (previous)
    {
        void* null = nullptr;
        std::memcpy(previous, &null, sizeof null);
    }
    mpHead = head;
}

} // namespace Zo::StdC
