/*
 * Steps a state word that belongs to the calling thread, so draws need no lock and reseeding
 * affects no other thread.
 */
#include "Core/AxlKernel/time/ProgramRand.h"

namespace Zo::StdC {

namespace {

thread_local uint32_t tState = 1;

} // namespace

int32_t ProgramRand()
{
    tState = tState * 214013u + 2531011u;
    // From state 1 the first step gives 2,745,024, and the shift makes that 41.
    return int32_t((tState >> 16) & 0x7FFFu);
}

void SeedProgramRand(uint32_t seed) { tState = seed; }

} // namespace Zo::StdC
