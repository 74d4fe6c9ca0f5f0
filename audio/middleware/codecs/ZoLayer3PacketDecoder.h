#pragma once
// The decoder the ZoLayer3 decode plug-ins feed with packets: a lead byte (not interpreted), a
// granule record, then either a patch block (0xEE, offset, count, interleaved samples written
// from sample 576 - offset of the granule just decoded) or the next lead byte. Its core has
// every band row (MPEG-1, MPEG-2 and MPEG-2.5), the power law from the full table and the
// 16-bit synthesis whose input keeps its low 16 bits. Consecutive packets continue one stream;
// a stream starts with 1,105 samples of lead-in that are dropped. Samples come out as floats
// at 16-bit scale (full scale 32768), planar.

#include "audio/middleware/codecs/Layer3Core.h"

#include <cstdint>

namespace tz::audio::codecs {

class ZoLayer3PacketDecoder
{
public:
    explicit ZoLayer3PacketDecoder(uint32_t channels);

    // Takes a packet of length bytes of which samples are to be delivered (-1: no limit).
    // Returns 0; -1 while the previous packet still has bytes or decoded samples left; -2 for
    // a packet shorter than 10 bytes.
    int32_t SetPacket(const uint8_t* data, int32_t length, int32_t samples);
    // Forgets the packet, the limit and the decoded samples; the next granule starts a stream.
    void Reset();
    // Delivers up to n samples per channel into out (one pointer per channel), decoding the
    // packet's granule records as needed; stops at the packet's end or the sample limit. A
    // record or patch that does not fit the packet ends the packet there.
    uint32_t Read(float* const out[2], uint32_t n);
    // Opens a stream at a granule record (record points at its header byte, which is always
    // taken): the synthesis history is cleared and the stream's first 1,105 samples will be
    // dropped; the hybrid history and the scale factors carry over. Read opens by itself at
    // a stream start. Returns 0, or -1 for a null record.
    int32_t Open(const uint8_t* record);

private:
    bool DecodeNext();

    layer3::Layer3Core mCore;
    uint32_t mChannels;
    const uint8_t* mpData = nullptr;
    size_t mBytesLeft = 0;
    int64_t mLimit = -1;
    uint32_t mAvailable = 0;
    uint32_t mRead = 0;
    uint32_t mStartSkip = 1105;
    bool mStreamStart = true;
    alignas(16) float mGranule[2][576];
};

} // namespace tz::audio::codecs
