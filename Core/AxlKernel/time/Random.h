#pragma once
// Zo::StdC::Random: a one-word linear congruential generator (not for security).

#include <cstdint>

namespace Zo::StdC {

// The linear congruential step shared by the program's one-word generators:
// state' = state * 1103515245 + 12345 (mod 2^32); returns bits 16 to 47 of that sum taken in
// 64 bits from the old state.
inline uint32_t NextLCGValue(uint32_t& state)
{
    const uint64_t next = uint64_t(state) * 1103515245u + 12345u;
    state = uint32_t(next);
    return uint32_t(next >> 16);
}

class Random
{
public:
    static constexpr uint32_t kSeedFromCounter = 0xFFFFFFFFu;

    explicit Random(uint32_t seed = kSeedFromCounter) { Seed(seed); }

    // kSeedFromCounter takes the low 32 bits of the time-stamp counter, 0 gives 0xAAAAAAAA,
    // any other seed is stored as it is. Returns the state.
    uint32_t Seed(uint32_t seed);
    // state' = state * 1103515245 + 12345; the result is bits 16 to 47 of that sum taken
    // in 64 bits from the old state.
    uint32_t RandomUint32();
    // A float uniform in [0, 1) from the generator's next value: its top 24 bits times 2^-24,
    // so the result never rounds up to 1.
    static float RandomFloat(Random& generator);

    uint32_t GetState() const { return mState; }

private:
    uint32_t mState = 0;
};

} // namespace Zo::StdC
