#pragma once
// How streamed sources and the time-stretch node reach the legacy stream queue: blocks of
// one channel's data in order, each with its frame count and a flag that is set when the
// block continues the coded segment of the block before it.

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

struct StreamBlock
{
    const uint8_t* data = nullptr;
    size_t bytes = 0;
    uint32_t frames = 0;
    bool continued = false;
};

class StreamBlocks
{
public:
    virtual ~StreamBlocks() = default;
    // The channel's next block; false when none is ready.
    virtual bool NextStreamBlock(int32_t stream, uint32_t channel, StreamBlock& block) = 0;
    // The source has played frames more of the channel's blocks.
    virtual void ReleaseStreamFrames(int32_t stream, uint32_t channel, uint32_t frames) = 0;
    // Frames the channel's blocks hold that are not yet released; 0 for an unknown stream.
    virtual uint32_t FramesAvailable(int32_t stream, uint32_t channel) = 0;
};

} // namespace tz::audio::sfx4
