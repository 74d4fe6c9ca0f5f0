#pragma once
// The pool a job class allocates its objects from: fixed-size blocks on a free list, the pool
// growing by a chunk of 32 when the list is empty; deleting a job puts its block back. When
// growing fails, new gives null and the job is not made. Main thread only.

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <cstddef>
#include <new>

template <class T>
class tSeedvaultJobPool
{
public:
    static void* operator new(size_t size) noexcept
    {
        if (size != sizeof(T)) {
            return nullptr;
        }
        return Pool().Allocate();
    }
    static void operator delete(void* block) noexcept
    {
        if (block != nullptr) {
            Pool().Free(block);
        }
    }

private:
    static Zo::StdC::GrowablePool& Pool()
    {
        static Zo::StdC::GrowablePool pool(sizeof(T), alignof(T) > 8 ? alignof(T) : 8, 32);
        return pool;
    }
};
