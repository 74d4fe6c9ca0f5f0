#pragma once
// Small mixing kernels: gains ramped across the first 64 frames of a block, fade curves and
// the release spread of a sub-mix whose input stopped. Buffers are planar floats.

#include <cstdint>

namespace tz::audio::dsp {

// Frames over which a ramped gain moves from its start to its end.
inline constexpr uint32_t kRampFrames = 64;
// Frames over which a sub-mix's held values fade out.
inline constexpr uint32_t kReleaseFrames = 16;

// out[k] = in[k] x (start + k step) for k < 64, then in[k] x (start + 64 step); count >= 64.
// A step of exactly 0 is a constant gain over the whole count.
void RampMultiply(float* out, const float* in, float start, float step, uint32_t count);
// The same gains, added into out.
void RampMultiplyAdd(float* out, const float* in, float start, float step, uint32_t count);

// destination channels += the source folded into their layout (the routes and factors of
// FoldChannels, added, never clearing a channel) x a gain ramping from previous to gain over
// the first 64 frames (step (gain - previous) / 65) and gain after them, over 256 frames.
// Channel counts 1, 2, 4 or 6.
void RampedFoldAdd(float* const* destination, uint32_t destinationChannels, const float* const* source,
                   uint32_t sourceChannels, float previous, float gain);

enum FadeType : uint32_t
{
    FADETYPE_LINEARAMPLITUDE = 0,
    FADETYPE_LINEARPOWER = 1,
    FADETYPE_SINAMPLITUDE = 2, // any larger value is this one
};

// Writes count gains for the frames at fade positions position .. position + count - 1:
// from before the fade (negative positions), the curve at p + 1 inside it (exactly to at
// p = length - 1) and to after it. A falling fade mirrors the rising one in time.
void FadeCurve(float* gains, uint32_t count, float from, float to, int32_t position, uint32_t length,
               uint32_t fadeType);

// Adds held[i] x (16 - j) / 17 to frame j < 16 of channel i, then clears held[i]. Each
// channel holds at least 16 frames.
void SpreadRelease(float* const* channels, float* held, uint32_t channelCount);

} // namespace tz::audio::dsp
