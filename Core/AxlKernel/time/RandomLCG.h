#pragma once
// Zo::StdC::RandomLCG: the program's small bounded-integer generator, one 32-bit state word.
// Its step is the linear congruential step of Zo::StdC::Random; only seeding differs: 0 and
// 0xFFFFFFFF both take the time-stamp counter (through the clock seam), any other seed is kept,
// so it always gives the same sequence.

#include <cstdint>

namespace Zo::StdC {

class RandomLCG
{
public:
    explicit RandomLCG(uint32_t state = 1) : mState(state) {}

    // Stores value, or the low 32 bits of the time-stamp counter when value is 0 or
    // 0xFFFFFFFF. Returns the state.
    uint32_t Seed(uint32_t value);
    // state' = state * 1103515245 + 12345; returns bits 16 to 47 of that sum in 64 bits.
    uint32_t NextValue();
    // An integer in [0, n): the high word of NextValue() * n; 0 when n is 0.
    uint32_t RandomLimit(uint32_t n);

    uint32_t GetState() const { return mState; }
    void SetState(uint32_t state) { mState = state; }

private:
    uint32_t mState;
};

} // namespace Zo::StdC
