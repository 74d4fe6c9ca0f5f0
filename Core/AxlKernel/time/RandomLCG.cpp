/*
 * Seeds one state word and draws from it through the step in Random.h.
 */
#include "Core/AxlKernel/time/RandomLCG.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/Random.h"

namespace Zo::StdC {

uint32_t RandomLCG::Seed(uint32_t value)
{
    mState = (value == 0 || value == 0xFFFFFFFFu) ? uint32_t(Zo::Time::GetTimeStampCounter()) : value;
    return mState;
}

uint32_t RandomLCG::NextValue()
{
    return NextLCGValue(mState);
}

uint32_t RandomLCG::RandomLimit(uint32_t n)
{
    // Scales the draw instead of taking a remainder: with n = 10, a draw of 0x80000000 gives 5.
    // The state advances even when n is 0.
    return uint32_t((uint64_t(NextValue()) * n) >> 32);
}

} // namespace Zo::StdC
