#include "Core/AxlKernel/time/RandomFloat.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {

namespace {

int32_t NextMultiplicative(uint32_t& state)
{
    if (state == 0)
        state = uint32_t(Zo::Time::GetTimeStampCounter());
    state *= 663608941u;
    return int32_t(state);
}

} // namespace

float RandomFloat(uint32_t& state)
{
    const float value = float(NextMultiplicative(state)) * 0x1p-32f + 0.5f;
    return value >= 1.0f ? 0.0f : value;
}

double RandomDouble(uint32_t& state)
{
    // Exact in double: a 32-bit integer times 2^-32 plus one half needs 33 bits.
    const double value = double(NextMultiplicative(state)) * 0x1p-32 + 0.5;
    return value >= 1.0 ? 0.0 : value;
}

} // namespace Zo::StdC
