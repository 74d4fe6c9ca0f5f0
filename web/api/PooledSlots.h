#pragma once
// Objects of a class kept in a pool of their own: blocks of 128 slots of the class's size, a
// destroyed object's slot going back to the pool's free list. new gives null when no slot can
// be had. Main thread only.

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <cstddef>
#include <cstdint>

template <class T>
class tPooledSlots
{
public:
    static constexpr uint32_t kSlotsPerBlock = 128;

    static void* operator new(size_t size) noexcept { return size == sizeof(T) ? Pool().Allocate() : nullptr; }
    static void operator delete(void* slot) noexcept { Pool().Free(slot); }

    static Zo::StdC::GrowablePool& Pool()
    {
        static Zo::StdC::GrowablePool pool(sizeof(T), alignof(T), kSlotsPerBlock);
        return pool;
    }
};
