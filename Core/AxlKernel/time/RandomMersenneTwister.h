#pragma once
// Zo::StdC::RandomMersenneTwister: MT19937 with its own seeding (not for security).

#include <cstdint>

namespace Zo::StdC {

class RandomMersenneTwister
{
public:
    static constexpr int32_t kStateSize = 624;
    static constexpr uint32_t kSeedFromCounter = 0xFFFFFFFFu;

    explicit RandomMersenneTwister(uint32_t seed = kSeedFromCounter);

    // kSeedFromCounter takes the low 32 bits of the time-stamp counter; the seed is made odd.
    void Seed(uint32_t seed);
    // One regeneration of the state.
    void Generate();
    uint32_t RandomUint32();
    // An integer in [0, n).
    uint32_t RandomLimit(uint32_t n);
    // A double in [0, 1).
    double RandomFloat();

private:
    uint32_t mState[kStateSize];
    int32_t mNext; // index of the next word to hand out (an index keeps copies sound)
    int32_t mLeft; // words left
};

} // namespace Zo::StdC
