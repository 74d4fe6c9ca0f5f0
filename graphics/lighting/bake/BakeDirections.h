#pragma once
// The 1024 directions of the ambient-occlusion bake: entry i is the Halton point of index
// i + 1 in bases 2 and 3 mapped onto the unit sphere (z = 2 phi2 - 1, azimuth = 4 pi phi3).

#include <cstdint>

namespace Bake {

// phi_base(n): the digits of n in the base mirrored behind the point.
double RadicalInverse(uint32_t n, uint32_t base);
// The table, 1024 x 3 floats.
const float (&DirectionTable())[1024][3];

} // namespace Bake
