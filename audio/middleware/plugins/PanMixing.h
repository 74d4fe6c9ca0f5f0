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

// The speaker pair of the two-dimensional panners' ring around direction angle (radians, any
// turn), front and rear being the angles of the front and rear speakers from straight ahead:
// 0 the front pair (within front of it), 1 front to rear, 2 the rear pair, 3 rear to front.
// theta receives the angle brought into [-front, 2 pi - front).
uint32_t RingPair(float angle, float front, float rear, float& theta);

// The gains g0 and g1 of a pair's two speakers for the direction (x, y), through the pair's
// inverse (row-major); with centre, the smaller of them times centreLevel moves from both to
// the centre speaker, whose gain gc is that times twoCosFront.
void PairGains(const float inverse[4], float x, float y, bool centre, float centreLevel, float twoCosFront, float& g0,
               float& g1, float& gc);

} // namespace tz::audio::plugins
