#pragma once
// Standard MPEG audio layer-3 frames over one decoder core: the frame header, the frame's side
// information (main_data_begin, private bits, scale-factor selection, two granules for MPEG-1
// and one for MPEG-2/2.5) and the bit reservoir that lets a frame's main data begin in the
// frames before it.

#include "audio/middleware/codecs/Layer3Core.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs::layer3 {

class Layer3FrameStream
{
public:
    explicit Layer3FrameStream(CoreOptions options = {});
    // Forgets the reservoir and the histories (a new stream).
    void Reset();
    // Decodes the frame at data. Returns the frame's bytes, or -1 when no layer-3 frame
    // header is there or the frame passes bytes. samples receives the samples per channel
    // written to out (each array 1,152 floats at 16-bit scale), 0 when the frame's main data
    // begins before the reservoir held; channels receives 1 or 2.
    int32_t Decode(const uint8_t* data, size_t bytes, float* const out[2], uint32_t& samples, uint32_t& channels);

    // Samples per channel of the last frame read, decoded or not (1,152 or 576).
    uint32_t LastFrameSamples() const { return mLastFrameSamples; }

private:
    Layer3Core mCore;
    uint32_t mLastFrameSamples = 0;
    uint8_t mReservoir[2048]; // the newest main data bytes
    size_t mReservoirBytes = 0;
};

} // namespace tz::audio::codecs::layer3
