// Audio::CoreAllocator: the allocator the audio layer gives the middleware core. Every request
// goes to the program's general allocator, untagged and with flags 0: the names and flags the
// middleware passes are not forwarded. A failed allocation returns null.
#pragma once

#include "audio/middleware/core/AudioAllocator.h"

#include <cstddef>
#include <cstdint>

namespace Audio
{

class CoreAllocator final : public tz::audio::core::AudioAllocator
{
public:
    void* AllocAligned(size_t size, const char* name, uint32_t flags, size_t alignment, size_t alignmentOffset);
    void* Alloc(size_t size, const char* name, uint32_t flags);
    void Free(void* pointer, size_t size) override;
    // With a file and a line, which are dropped.
    void* AllocAligned(size_t size, const char* name, uint32_t flags, size_t alignment, size_t alignmentOffset,
                       const char* file, int line);
    void* Alloc(size_t size, const char* name, uint32_t flags, const char* file, int line);

    // The middleware's entry.
    void* Alloc(size_t size, const char* name, uint32_t flags, uint32_t alignment, uint32_t alignmentOffset) override
    {
        return AllocAligned(size, name, flags, alignment, alignmentOffset);
    }
};

} // namespace Audio
