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
    const uint64_t next = uint64_t(mState) * 1103515245u + 12345u;
    mState = uint32_t(next);
    return uint32_t(next >> 16);
}

} // namespace Zo::StdC
