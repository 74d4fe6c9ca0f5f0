/*
 * Forwards container memory requests to the global tagged allocation functions, passing the
 * allocator's own name along.
 */
#include "Core/AxlKernel/memory/ZoSTLAllocator.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <new>

namespace zostl {

void* allocator::allocate(size_t n, int flags)
{
    return Zo::TaggedAlloc(n, mpName, flags);
}

void* allocator::allocate(size_t n, size_t alignment, size_t offset, int flags)
{
    return Zo::TaggedAllocAligned(n, alignment, offset, mpName, flags);
}

void allocator::deallocate(void* p, size_t)
{
    Zo::TaggedFree(p);
}

allocator* GetDefaultAllocator()
{
    // Never destroyed, like the default core allocator.
    alignas(allocator) static unsigned char storage[sizeof(allocator)];
    // Built on first use; placement new registers no destructor, so containers destroyed during
    // exit can still use it.
    static allocator* const instance = new (storage) allocator();
    return instance;
}

} // namespace zostl
