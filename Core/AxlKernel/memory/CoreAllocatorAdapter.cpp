/*
 * Routes core allocator calls either to a given GeneralAllocator or, without one, to the tagged
 * global functions. The choice is fixed at construction, so Free reaches the same side that Alloc
 * used. The default adapter built here takes the second route and is shared by both accessor
 * functions.
 */
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <new>

namespace Zo {

CoreAllocatorAdapter::CoreAllocatorAdapter(GeneralAllocator* allocator, bool ownsAllocator,
                                           ReleaseFunction releaseFunction, void* context)
    : mpAllocator(allocator), mbOwnsAllocator(ownsAllocator), mpReleaseFunction(releaseFunction), mpContext(context)
{
}

CoreAllocatorAdapter::~CoreAllocatorAdapter()
{
    if (!mbOwnsAllocator || !mpAllocator)
        return;
    // Reached only for an owned allocator. The callback takes over the whole release; without one,
    // Shutdown must come before the delete, while the object still exists.
    if (mpReleaseFunction)
        mpReleaseFunction(this, mpAllocator, mpContext);
    else
    {
        mpAllocator->Shutdown();
        delete mpAllocator;
    }
}

void* CoreAllocatorAdapter::Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset)
{
    // The name is used only on the tagged route; a GeneralAllocator gets just size, alignment,
    // offset and flags.
    if (mpAllocator)
        return mpAllocator->MallocAligned(size, alignment, alignmentOffset, flags);
    return TaggedAllocAligned(size, alignment, alignmentOffset, name, flags);
}

void* CoreAllocatorAdapter::Alloc(size_t size, const char* name, int flags)
{
    if (mpAllocator)
        return mpAllocator->Malloc(size, flags);
    return TaggedAlloc(size, name, flags);
}

void CoreAllocatorAdapter::Free(void* block, size_t)
{
    if (!block)
        return;
    if (mpAllocator)
        mpAllocator->Free(block);
    else
        TaggedFree(block);
}

ICoreAllocator* GetDefaultCoreAllocator()
{
    // Built in place on first use and never destroyed: it owns nothing, and blocks freed by
    // static destructors after exit has begun still find it intact.
    alignas(CoreAllocatorAdapter) static unsigned char storage[sizeof(CoreAllocatorAdapter)];
    // The static initializer runs once, even when several threads make the first call together.
    static CoreAllocatorAdapter* const adapter = new (storage) CoreAllocatorAdapter();
    return adapter;
}

namespace IO {
ICoreAllocator* GetDefaultAllocator()
{
    static ICoreAllocator* const allocator = GetDefaultCoreAllocator();
    return allocator;
}
} // namespace IO

} // namespace Zo
