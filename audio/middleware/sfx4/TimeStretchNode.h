#pragma once
// The time-stretch node of a legacy voice: plays its upstream faster or slower without a
// change of pitch, segment by segment, from splice data made when the sample was authored.
// Time-stretch data of one channel: byte 0 not read; byte 1 H (half the segment length L =
// 2H); bytes 2-5 the big-endian count of input frames covered; then one byte s per segment,
// whose splice offset is s + H (clamped to L). For each segment the node keeps it, repeats
// part of it (the output grows) or drops part of two segments (it shrinks), whichever keeps
// the output length closer to the input length times the ratio, and joins the pieces with a
// linear cross-fade one segment long.
// The caller's scratch holds kScratchBytes; larger inputs go to the node's own buffer.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

class StreamBlocks;

struct TimeStretchNode : FilterNode
{
    static constexpr uint32_t kMaxSegment = 510;
    static constexpr uint32_t kScratchBytes = 4284;
    static constexpr uint16_t kOrder = 200;

    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    size_t cursor = 0; // the splice byte of the next undecided segment
    int32_t streamQueue = -1;
    StreamBlocks* streams = nullptr;
    float ratio = 1.0f;
    float drift = 0.0f;
    uint32_t half = 0;
    uint32_t segment = 0; // L
    uint32_t framesLeft = 0;
    uint32_t heldFrames = 0;
    uint32_t readyFrames = 0;
    uint32_t readPosition = 0;
    float held[kMaxSegment] = {};
    float output[2 * kMaxSegment] = {};
    core::AudioAllocator* allocator = nullptr;
    uint32_t unreported = 0; // frames the source delivered in its last call, released at its next
    float* ownInput = nullptr;
    uint32_t ownCapacity = 0; // frames
};

// Sets up node for one channel's data (null streams and queue -1 for a sample in memory).
// False, leaving the node unusable, when the data is shorter than its 6-byte head or its H is
// 0: the voice then plays unstretched.
bool CreateTimeStretch(TimeStretchNode& node, const uint8_t* data, size_t bytes, int32_t streamQueue,
                       StreamBlocks* streams, core::AudioAllocator& allocator);
// ratio = value / 4096.
void SetTimeStretchRatio(TimeStretchNode& node, int32_t value4096);
// A stream start's stretch value, limited to a ratio of 0.5 to 2.0.
int32_t LimitStreamStretch(int32_t value4096);

} // namespace tz::audio::sfx4
