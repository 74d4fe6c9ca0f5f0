/*
 * Applies gains to planar float blocks through one template, Ramp, whose flag decides between
 * overwriting and adding; the two public ramp functions only choose that flag. RampedFoldAdd folds
 * its source at unit gain into a stack buffer and then ramps that buffer into the destination.
 * FadeCurve and SpreadRelease work on their own. Nothing survives a call except the held values
 * that the caller owns.
 */
#include "audio/middleware/dsp/MixKernels.h"

#include "audio/middleware/core/FoldChannels.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tz::audio::dsp {
namespace {

// Gains of the ramp (four frames per step on 16-byte aligned buffers); the tail runs at the
// end gain.
template <bool kAdd>
void Ramp(float* out, const float* in, float start, float step, uint32_t count)
{
    if (step == 0.0f) {
        if constexpr (kAdd)
            core::ScaledAdd(out, in, start, count);
        else
            core::ScaledCopy(out, in, start, count);
        return;
    }
    const uint32_t ramped = count < kRampFrames ? count : kRampFrames;
    // OR-ing the two addresses tests both at once: a low bit set in either would make _mm_load_ps
    // or _mm_store_ps fault, so the scalar loop runs instead.
    const bool aligned = ((reinterpret_cast<uintptr_t>(out) | reinterpret_cast<uintptr_t>(in)) & 15) == 0;
    if (aligned && ramped == kRampFrames) {
        // Four frames per step; each lane computes start + i x step as the scalar loop does.
        const __m128 s = _mm_set1_ps(start), d = _mm_set1_ps(step);
        for (uint32_t k = 0; k < kRampFrames; k += 4) {
            const __m128 index = _mm_set_ps(float(k + 3), float(k + 2), float(k + 1), float(k));
            const __m128 product = _mm_mul_ps(_mm_load_ps(in + k), _mm_add_ps(s, _mm_mul_ps(index, d)));
            _mm_store_ps(out + k, kAdd ? _mm_add_ps(_mm_load_ps(out + k), product) : product);
        }
    } else {
        for (uint32_t k = 0; k < ramped; ++k) {
            const float gain = start + float(k) * step;
            if constexpr (kAdd)
                out[k] += in[k] * gain;
            else
                out[k] = in[k] * gain;
        }
    }
    if (count > ramped) {
        const float end = start + float(kRampFrames) * step;
        if constexpr (kAdd)
            core::ScaledAdd(out + ramped, in + ramped, end, count - ramped);
        else
            core::ScaledCopy(out + ramped, in + ramped, end, count - ramped);
    }
}

// The rising curve's offset from its start at g of L (0 < g <= L), as a fraction of d.
double Shape(uint32_t fadeType, double g, double length)
{
    // Each curve reaches 1 at g = length; at a quarter of the length they give 0.25, 0.5 and
    // sin(pi / 8), about 0.383.
    switch (fadeType) {
    case FADETYPE_LINEARAMPLITUDE:
        return g / length;
    case FADETYPE_LINEARPOWER:
        return std::sqrt(g) / std::sqrt(length);
    default:
        return std::sin(std::numbers::pi / (2.0 * length) * g);
    }
}

} // namespace

void RampMultiply(float* out, const float* in, float start, float step, uint32_t count)
{
    Ramp<false>(out, in, start, step, count);
}

void RampMultiplyAdd(float* out, const float* in, float start, float step, uint32_t count)
{
    Ramp<true>(out, in, start, step, count);
}

void RampedFoldAdd(float* const* destination, uint32_t destinationChannels, const float* const* source,
                   uint32_t sourceChannels, float previous, float gain)
{
    constexpr uint32_t kFrames = 256;
    constexpr uint32_t kMaxChannels = 6;
    alignas(16) float folded[kMaxChannels][kFrames];
    float* targets[kMaxChannels] = {};
    for (uint32_t c = 0; c < destinationChannels; ++c)
        targets[c] = folded[c];
    core::FoldChannels(targets, source, 1.0f, destinationChannels, sourceChannels, kFrames);
    // Going from 0 to 1, frame 0 gets 0, frame 63 gets 63 / 65 (about 0.969) and frame 64 the
    // exact gain. Ramping just kRampFrames frames keeps Ramp's own tail, which would sit at 64 /
    // 65, from running.
    const float step = (gain - previous) / 65.0f;
    for (uint32_t c = 0; c < destinationChannels; ++c) {
        if (gain == previous) {
            core::ScaledAdd(destination[c], folded[c], gain, kFrames);
        } else {
            RampMultiplyAdd(destination[c], folded[c], previous, step, kRampFrames);
            core::ScaledAdd(destination[c] + kRampFrames, folded[c] + kRampFrames, gain, kFrames - kRampFrames);
        }
    }
}

void FadeCurve(float* gains, uint32_t count, float from, float to, int32_t position, uint32_t length,
               uint32_t fadeType)
{
    const double d = double(to) - double(from);
    const double l = double(length);
    for (uint32_t i = 0; i < count; ++i) {
        // The sum is taken in 64 bits, so a position near the int32_t limit cannot wrap to a
        // negative one.
        const int64_t p = int64_t(position) + i;
        if (p < 0) {
            gains[i] = from;
        } else if (p >= int64_t(length) - 1) {
            // Lengths 0 and 1 take this branch for each p >= 0, so Shape never divides by zero.
            gains[i] = to;
        } else {
            const double g = double(p + 1);
            // A linear fall from 1 to 0 over 4 frames starts at 0.75: g = 1, so the mirrored
            // argument is 3 and Shape gives 3 / 4.
            gains[i] = d >= 0.0 ? float(double(from) + d * Shape(fadeType, g, l))
                                : float(double(to) - d * Shape(fadeType, l - g, l));
        }
    }
}

void SpreadRelease(float* const* channels, float* held, uint32_t channelCount)
{
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* out = channels[c];
        for (uint32_t j = 0; j < kReleaseFrames; ++j)
            out[j] += held[c] * float(kReleaseFrames - j) / float(kReleaseFrames + 1);
        // Clearing the value keeps a second call from adding the same tail again.
        held[c] = 0.0f;
    }
}

} // namespace tz::audio::dsp
