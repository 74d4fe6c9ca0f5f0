// Fuzz target: the layer-3 decoder. Byte 0 picks the input: standard frames decoded one after
// another (the bit reservoir carried across them), or one ZoLayer3 granule record decoded by a
// core. Every sample must stay finite; the 16-bit paths must stay within the 16-bit range.
#include "audio/middleware/codecs/Layer3Frames.h"

#include <cmath>
#include <cstdint>

namespace {

using namespace tz::audio::codecs;

float gOut[2][1152];
float* const kOut[2] = {gOut[0], gOut[1]};

void Check(uint32_t samples, uint32_t channels, bool fixed)
{
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (uint32_t s = 0; s < samples; ++s)
            if (!std::isfinite(gOut[ch][s]) || (fixed && std::fabs(gOut[ch][s]) > 32768.0f))
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t mode = data[0];
    const layer3::CoreOptions options{(mode & 2) ? layer3::PowerLaw::Table : layer3::PowerLaw::Octaves,
                                      layer3::Synthesis((mode >> 2) % 3)};
    const bool fixed = options.mSynthesis != layer3::Synthesis::Float;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    if (mode & 1) {
        static layer3::Layer3FrameStream stream;
        stream = layer3::Layer3FrameStream(options);
        for (size_t at = 0; at < count;) {
            uint32_t samples = 0, channels = 0;
            const int32_t used = stream.Decode(bytes + at, count - at, kOut, samples, channels);
            if (used <= 0) {
                ++at; // look for the next frame
                continue;
            }
            if (size_t(used) > count - at || samples > 1152 || channels > 2)
                __builtin_trap();
            Check(samples, channels, fixed);
            at += size_t(used);
        }
    } else {
        GranuleHeader header;
        if (ReadGranuleHeader(bytes, count, header) != GranuleError::None)
            return 0;
        static layer3::Layer3Core core;
        core = layer3::Layer3Core(options);
        BitReader bits(bytes, header.mBytes);
        bits.Skip(header.mMainDataBit);
        core.Decode(header, bits, kOut);
        Check(576, header.mChannels, fixed);
    }
    return 0;
}
