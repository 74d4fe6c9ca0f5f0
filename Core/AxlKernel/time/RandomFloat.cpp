#include "Core/AxlKernel/time/RandomFloat.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {

float RandomFloat(uint32_t& state)
{
    if (state == 0)
        state = uint32_t(Zo::Time::GetTimeStampCounter());
    state *= 663608941u;
    const float value = float(int32_t(state)) * 0x1p-32f + 0.5f;
    return value >= 1.0f ? 0.0f : value;
}

} // namespace Zo::StdC
