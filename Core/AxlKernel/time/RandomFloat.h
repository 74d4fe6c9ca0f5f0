#pragma once
// Zo::StdC::RandomFloat: the fast multiplicative generator over one caller-owned word. The
// steps are inline so that a loop drawing many values keeps its word in a register.

#include <cstdint>

namespace Zo::StdC {

// Seeds a state of 0 from the time-stamp counter (a state already set is kept).
void SeedRandomFromClock(uint32_t& state);

// One step: state' = state * 663608941 (a state of 0 seeded first), read as signed.
inline int32_t NextMultiplicative(uint32_t& state)
{
    if (state == 0) [[unlikely]]
        SeedRandomFromClock(state);
    state *= 663608941u;
    return int32_t(state);
}

// The step's result times 2^-32, plus 0.5: a float in [0, 1).
inline float RandomFloat(uint32_t& state)
{
    const float value = float(NextMultiplicative(state)) * 0x1p-32f + 0.5f;
    return value >= 1.0f ? 0.0f : value;
}

// The same step in double precision: a double in [0, 1). Exact: a 32-bit integer times 2^-32
// plus one half needs 33 bits.
inline double RandomDouble(uint32_t& state)
{
    const double value = double(NextMultiplicative(state)) * 0x1p-32 + 0.5;
    return value >= 1.0 ? 0.0 : value;
}

} // namespace Zo::StdC
