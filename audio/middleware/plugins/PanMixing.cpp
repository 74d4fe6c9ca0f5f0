#include "audio/middleware/plugins/PanMixing.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/dsp/MixKernels.h"

namespace tz::audio::plugins {

void PanGain(float* out, const float* in, float previous, float gain, bool ramp, bool add)
{
    constexpr uint32_t kFrames = core::BlockRenderer::kBlockFrames;
    if (ramp) {
        const float step = (gain - previous) * 0.015625f;
        if (add)
            dsp::RampMultiplyAdd(out, in, previous, step, kFrames);
        else
            dsp::RampMultiply(out, in, previous, step, kFrames);
    } else if (add) {
        core::ScaledAdd(out, in, gain, kFrames);
    } else {
        core::ScaledCopy(out, in, gain, kFrames);
    }
}

void InvertPair(const float a[2], const float b[2], float out[4])
{
    const float det = a[0] * b[1] - b[0] * a[1];
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    out[0] = b[1] * inv;
    out[1] = -b[0] * inv;
    out[2] = -a[1] * inv;
    out[3] = a[0] * inv;
}

} // namespace tz::audio::plugins
