#pragma once
// The memory interface the client hands to the audio System: every allocation of the
// middleware goes through it with a descriptive name.

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {

class AudioAllocator
{
public:
    virtual ~AudioAllocator() = default;
    // Memory of size bytes aligned to alignment (after alignmentOffset bytes), or null.
    // The middleware passes flags 1 and offset 0.
    virtual void* Alloc(size_t size, const char* name, uint32_t flags, uint32_t alignment,
                        uint32_t alignmentOffset) = 0;
    // Returns memory from Alloc; the middleware passes size 0.
    virtual void Free(void* pointer, size_t size) = 0;
};

} // namespace tz::audio::core
