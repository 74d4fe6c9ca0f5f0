#pragma once
// Shared by the panners: one output channel from one input with a gain that
// either ramps from old to new over the first 64 frames or stays constant.

#include <cstdint>

namespace tz::audio::plugins {

// out = in x gain (ramped from previous when ramp), or out += the same when
// add.
void PanGain(float* out, const float* in, float previous, float gain, bool ramp, bool add);

// The inverse of the 2x2 matrix whose columns are a and b (row-major out).
void InvertPair(const float a[2], const float b[2], float out[4]);

} // namespace tz::audio::plugins
