/*
 * Seeds and steps a single state word; every draw rewrites mState, so threads sharing an object
 * must lock around it.
 */
#include "Core/AxlKernel/time/Random.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {

uint32_t Random::Seed(uint32_t seed)
{
    if (seed == kSeedFromCounter)
        mState = uint32_t(Zo::Time::GetTimeStampCounter());
    else if (seed == 0)
        mState = 0xAAAAAAAAu;
    else
        mState = seed;
    return mState;
}

uint32_t Random::RandomUint32()
{
    return NextLCGValue(mState);
}

float Random::RandomFloat(Random& generator)
{
    // A float holds 24 bits exactly: 0xFFFFFFFF becomes 16,777,215 / 16,777,216, still below 1.
    return float(generator.RandomUint32() >> 8) * 0x1p-24f;
}

} // namespace Zo::StdC
