#pragma once
// A standard-library allocator over the engine's allocation entry points, so that the ordered
// maps of the engine draw their nodes from the System allocator under a tag of their own.

#include "audio/patches/PdAlloc.h"

#include <cstddef>
#include <new>

namespace ZoPd {

template <typename T>
class tPdStlAllocator
{
public:
    using value_type = T;

    explicit tPdStlAllocator(const char* tag) noexcept : mpTag(tag) {}
    template <typename U>
    tPdStlAllocator(const tPdStlAllocator<U>& other) noexcept : mpTag(other.Tag())
    {
    }

    T* allocate(size_t n)
    {
        void* p = PdAlloc(n * sizeof(T), mpTag);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { PdFree(p, n * sizeof(T)); }

    const char* Tag() const noexcept { return mpTag; }

    template <typename U>
    bool operator==(const tPdStlAllocator<U>&) const noexcept
    {
        return true; // every instance frees through the same entry points
    }

private:
    const char* mpTag;
};

} // namespace ZoPd
