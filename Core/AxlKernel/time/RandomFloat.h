#pragma once
// Zo::StdC::RandomFloat: the fast multiplicative generator over one caller-owned word.

#include <cstdint>

namespace Zo::StdC {

// A state of 0 is first seeded from the time-stamp counter. state' = state * 663608941;
// the result is state' read as signed, times 2^-32, plus 0.5: a float in [0, 1).
float RandomFloat(uint32_t& state);
// The same step in double precision: a double in [0, 1).
double RandomDouble(uint32_t& state);

} // namespace Zo::StdC
