#pragma once
// The allocation of the editor's objects: every one is made from the core allocator under the
// tag "OV_Editor". A class takes it by deriving from cEditorAllocated.

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"

#include <cstddef>
#include <new>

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
