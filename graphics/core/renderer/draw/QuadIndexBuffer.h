#pragma once
// The shared quad index buffer: 2,046 quads as 12,276 16-bit indices (k, k+1, k+2, k, k+2,
// k+3 for the quad starting at vertex k), made on the first use and destroyed with the last.
// The game-object graphics own it; immediate drawing holds one use.

#include <cstdint>

namespace tz::graphics {
struct IndexBuffer;
}

namespace Materials {

inline constexpr uint32_t kSharedQuads = 2046;
inline constexpr uint32_t kSharedQuadIndices = kSharedQuads * 6;

class IQuadIndexBuffer
{
public:
    virtual ~IQuadIndexBuffer() = default;
    // Takes a use (making the buffer on the first one); the buffer, or null when it cannot be made.
    virtual tz::graphics::IndexBuffer* Acquire() = 0;
    // Gives a use back; the last one destroys the buffer.
    virtual void Release() = 0;
};

// The process-wide shared buffer.
IQuadIndexBuffer& SharedQuadIndexBuffer();

} // namespace Materials
