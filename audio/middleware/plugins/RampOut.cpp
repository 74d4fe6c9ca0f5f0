/*
 * Continues a stopped source's last samples down to 0, keeping its place in lastSamples and
 * *rampLeft so that the fade may span several calls.
 */
#include "audio/middleware/plugins/RampOut.h"

#include "audio/middleware/core/BlockRenderer.h"

#include <algorithm>

namespace tz::audio::plugins {

uint32_t RampOut(core::BlockRenderer& renderer, float* lastSamples, uint32_t lastCount, uint8_t* rampLeft,
                 uint32_t channels, int32_t wanted, float rate)
{
    channels = std::min<uint32_t>(channels, core::BlockRenderer::kMaxChannels);
    const uint32_t n =
        std::min<uint32_t>(*rampLeft, uint32_t(std::clamp(wanted, 0, int32_t(core::BlockRenderer::kBlockFrames))));
    // Taken before *rampLeft shrinks, so the slope survives a split: 0.64 over 64 frames steps by
    // 0.01, and after 32 frames 0.32 over 32 steps by 0.01 again.
    const float steps = float(*rampLeft);
    for (uint32_t c = 0; c < channels; ++c) {
        float* out = renderer.Current().Channel(c);
        const float last = c < lastCount ? lastSamples[c] : 0.0f;
        const float step = last / steps;
        float v = last;
        for (uint32_t k = 0; k < n; ++k) {
            v -= step;
            out[k] = v;
        }
        if (c < lastCount)
            lastSamples[c] = v;
    }
    *rampLeft = uint8_t(*rampLeft - n);
    // Rounding can leave a small remainder at the end of the line; clearing it makes a later fade
    // start from 0.
    if (*rampLeft == 0)
        std::fill(lastSamples, lastSamples + lastCount, 0.0f);
    renderer.SetProduced(int32_t(n), uint8_t(channels), rate);
    return n;
}

} // namespace tz::audio::plugins
