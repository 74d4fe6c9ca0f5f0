#pragma once
// The allocator interface of library code that must not depend on the global operator new.
// Names are allocation tags ("ZoIO/StreamBuffer"); flags are the general allocator's
// allocation flags (0 as a rule).

#include <cstddef>

namespace Zo {

class ICoreAllocator
{
public:
    // Debug parameters travel by value: the name, and a file and line that the default
    // allocators do not use.
    struct DebugParams
    {
        const char* mpName = nullptr;
        const char* mpFile = nullptr;
        int mLine = 0;
    };

    virtual ~ICoreAllocator() = default;

    // Memory whose address plus alignmentOffset is a multiple of alignment; null on failure.
    virtual void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) = 0;
    virtual void* Alloc(size_t size, const char* name, int flags) = 0;
    // Gives a block back; size may be 0 when the caller does not know it.
    virtual void Free(void* block, size_t size = 0) = 0;

    virtual void* AllocDebug(size_t size, const DebugParams debugParams, int flags, size_t alignment,
                             size_t alignmentOffset = 0)
    {
        return Alloc(size, debugParams.mpName, flags, alignment, alignmentOffset);
    }
    virtual void* AllocDebug(size_t size, const DebugParams debugParams, int flags)
    {
        return Alloc(size, debugParams.mpName, flags);
    }
};

} // namespace Zo
