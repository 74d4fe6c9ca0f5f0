/*
 * Holds the seeding step that the header's inline generators call when their state is 0.
 */
#include "Core/AxlKernel/time/RandomFloat.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {

void SeedRandomFromClock(uint32_t& state)
{
    // Multiplying 0 gives 0 again, so the generator could never leave this state by itself.
    if (state == 0)
        state = uint32_t(Zo::Time::GetTimeStampCounter());
}

} // namespace Zo::StdC
