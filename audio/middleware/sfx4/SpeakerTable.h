#pragma once
// The azimuth-to-speaker gain table of the legacy layer: one row of 256 gains (0-255) per main
// output speaker, column i standing for the azimuth i x 360 / 256 degrees (0 = ahead,
// clockwise). Speakers sit at 0, 45, 135, 225 and 315 degrees, in that order. An azimuth is
// panned between the two speakers that enclose it with a sine/cosine law; one speaker gets
// 127 everywhere. Also the layout default azimuths the sample header parser reads.

#include "audio/middleware/sfx4/SampleHeader.h"

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

class SpeakerTable
{
public:
    static constexpr uint32_t kColumns = 256;
    static constexpr uint32_t kMaxSpeakers = 5;

    // Builds the table for speakers 1 to 5 ("Azimuth to Spkr Table"); false when the count is
    // out of range or the allocation fails.
    bool Build(uint32_t speakers, core::AudioAllocator& allocator);
    void Free(core::AudioAllocator& allocator);

    uint32_t Speakers() const { return mSpeakers; }
    uint8_t Gain(uint32_t speaker, uint32_t column) const { return mpGains[speaker * kColumns + column]; }
    // Gains (0 to 1) of every speaker for a 16-bit angle (65536 = 360 degrees); gains[5] is
    // cleared, the speakers beyond the table get 0.
    void Lookup(uint16_t azimuth, float gains[6]) const;

private:
    uint8_t* mpGains = nullptr;
    uint32_t mSpeakers = 0;
};

// 16-bit default azimuths indexed by channel count x 6 + channel.
const uint16_t* LayoutDefaults();

} // namespace tz::audio::sfx4
