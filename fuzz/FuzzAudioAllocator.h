#pragma once
// An audio allocator over aligned_alloc for fuzz targets, counting what is still allocated.
#include "audio/middleware/core/AudioAllocator.h"

#include <cstdlib>

namespace fuzz {

class AudioMallocAllocator final : public tz::audio::core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
        mLive += p != nullptr;
        return p;
    }
    void Free(void* pointer, size_t) override
    {
        mLive -= pointer != nullptr;
        std::free(pointer);
    }
    long mLive = 0;
};

} // namespace fuzz
