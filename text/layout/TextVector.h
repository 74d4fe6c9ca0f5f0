#pragma once
// Growable arrays of the layout records that allocate from a core allocator interface (the
// default core allocator when none is given). Copies keep the allocator of their source.

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <cstddef>
#include <new>
#include <vector>

namespace ZoText {

template <class T>
class tTextAllocator
{
public:
    using value_type = T;

    tTextAllocator(Zo::ICoreAllocator* allocator = nullptr)
        : mAllocator(allocator ? allocator : Zo::GetDefaultCoreAllocator())
    {
    }
    template <class U>
    tTextAllocator(const tTextAllocator<U>& other) : mAllocator(other.mAllocator)
    {
    }

    T* allocate(size_t n)
    {
        void* block = mAllocator->Alloc(n * sizeof(T), "ZoText/Layout", 0, alignof(T) < 8 ? 8 : alignof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) { mAllocator->Free(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const tTextAllocator<U>& other) const
    {
        return mAllocator == other.mAllocator;
    }

    Zo::ICoreAllocator* mAllocator;
};

template <class T>
using tTextVector = std::vector<T, tTextAllocator<T>>;

} // namespace ZoText
