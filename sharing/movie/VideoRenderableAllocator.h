#pragma once
// VideoRenderableAllocator: the frame buffers of VideoRenderables, by pixel format and planes.
//   YUV 4:2:0 (formats 0, 1), 1 plane: one buffer of width x height / 2 x 3 (Y, then U, then V);
//   YUV 4:2:0, other plane counts: three of width x height, width x height / 4 and the same;
//   format 2, 1 plane: width x height x 3; format 3, 1 plane: width x height x 4;
//   anything else: no buffers.
// Each buffer is named "VideoRenderable data buffer". A size of 0, one too large for 32-bit
// sizes or a failed allocation leaves the renderable without buffers.

#include "sharing/movie/VideoRenderable.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class VideoRenderableAllocator
{
public:
    virtual ~VideoRenderableAllocator() = default;

    // True when the renderable received buffers.
    virtual bool AllocateBuffers(VideoRenderable* renderable, uint32_t width, uint32_t height, uint32_t format, uint32_t planes);
    virtual void Initialise(Zo::ICoreAllocator* allocator) { mpAllocator = allocator; }
    virtual void Shutdown() {}
    // Returns every buffer: no buffers, size 0 by 0, format 4.
    virtual void FreeBuffers(VideoRenderable* renderable);
    virtual void Prepare(VideoRenderable*) {}
    virtual void Finish(VideoRenderable*) {}

private:
    Zo::ICoreAllocator* mpAllocator = nullptr;
};

} // namespace Movie
