#pragma once
// Channel folding between the speaker layouts the middleware knows: 1 (centre), 2 (left,
// right), 4 (front left, front right, rear left, rear right) and 6 (front left, centre,
// front right, rear left, rear right, low-frequency effects). A centre spread to two
// speakers gets 0.707 of the gain; other pairs copy the common channels and silence the
// rest. Every destination channel is written.

#include <cstdint>

namespace tz::audio::core {

// The float nearest 0.707 (0x3F34FDF4).
inline constexpr float kCentreFold = 0.707f;

// destination = gain x source, over frames floats.
void ScaledCopy(float* destination, const float* source, float gain, uint32_t frames);
// destination += gain x source.
void ScaledAdd(float* destination, const float* source, float gain, uint32_t frames);

// Writes destinationChannels planar channels from sourceChannels; the buffers are distinct.
void FoldChannels(float* const* destination, const float* const* source, float gain, uint32_t destinationChannels,
                  uint32_t sourceChannels, uint32_t frames);

} // namespace tz::audio::core
