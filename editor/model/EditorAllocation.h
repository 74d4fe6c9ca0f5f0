#pragma once
// The allocation of the editor's objects: every one is made from the core allocator under the
// tag "OV_Editor". A class takes it by deriving from cEditorAllocated; containers take
// tEditorAllocator (tEditorVector for vectors).

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"

#include <cstddef>
#include <new>
#include <vector>

inline constexpr const char* kEditorAllocationTag = "OV_Editor";

class cEditorAllocated
{
public:
    static void* operator new(size_t size)
    {
        void* block = Zo::NewWithCoreAllocator(size, kEditorAllocationTag, 0);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { Zo::DeleteWithCoreAllocator(block); }
};

// The standard allocator form of the same allocation, for the editor's containers.
template <class T>
class tEditorAllocator
{
public:
    using value_type = T;

    tEditorAllocator() noexcept = default;
    template <class U>
    tEditorAllocator(const tEditorAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* block = Zo::NewWithCoreAllocator(count * sizeof(T), kEditorAllocationTag, 0);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { Zo::DeleteWithCoreAllocator(block); }

    template <class U>
    bool operator==(const tEditorAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using tEditorVector = std::vector<T, tEditorAllocator<T>>;
