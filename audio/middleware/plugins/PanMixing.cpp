/*
 * Holds the arithmetic the panners share. RingPair picks the speaker pair for a direction,
 * PairGains turns the pair's inverse from InvertPair into gains, and PanGain applies one gain to
 * one block. Nothing is kept between calls, so the caller has to remember the previous gain for a
 * ramp.
 */
#include "audio/middleware/plugins/PanMixing.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/dsp/MixKernels.h"

#include <algorithm>
#include <cmath>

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
    // Two speakers on one line have no inverse; the zero matrix then makes PairGains return 0 for
    // both.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    out[0] = b[1] * inv;
    out[1] = -b[0] * inv;
    out[2] = -a[1] * inv;
    out[3] = a[0] * inv;
}

uint32_t RingPair(float angle, float front, float rear, float& theta)
{
    constexpr float kTwoPi = 6.2831855f;
    theta = std::fmod(angle + front, kTwoPi);
    // fmod keeps the sign of its dividend, so a negative result needs one more turn. In degrees,
    // with front 30, an angle of 350 becomes 380, then 20, then -10: pair 0.
    if (theta < 0.0f)
        theta += kTwoPi;
    theta -= front;
    if (theta < front)
        return 0;
    if (theta < rear)
        return 1;
    if (theta < kTwoPi - rear)
        return 2;
    return 3;
}

void PairGains(const float inverse[4], float x, float y, bool centre, float centreLevel, float twoCosFront, float& g0,
               float& g1, float& gc)
{
    g0 = inverse[0] * x + inverse[1] * y;
    g1 = inverse[2] * x + inverse[3] * y;
    gc = 0.0f;
    if (centre) {
        // With g0 0.8, g1 0.5 and centreLevel 1, t is 0.5, which leaves 0.3 and 0. Equal gains t
        // at plus and minus front add up to t x 2 cos(front) straight ahead, and gc replaces that
        // sum.
        const float t = centreLevel * std::min(g0, g1);
        g0 -= t;
        g1 -= t;
        gc = t * twoCosFront;
    }
}

} // namespace tz::audio::plugins
