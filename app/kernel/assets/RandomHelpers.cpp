/*
 * Draws floats from one shared state word, so each draw moves the sequence on for every other
 * caller.
 */
#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/time/RandomFloat.h"

namespace {
uint32_t gState = 0;
} // namespace

uint32_t& ProgramRandomState()
{
    return gState;
}

float ProgramRandomFloat()
{
    return Zo::StdC::RandomFloat(gState);
}

float RandomInRange(const RandomRange& range)
{
    const double r = ProgramRandomFloat();
    const double value = double(range.mMinimum) + r * (double(range.mMaximum) - double(range.mMinimum));
    // Rounding to float can step past a bound, which the tests below undo.
    float result = float(value);
    if (result > range.mMaximum)
        result = range.mMaximum;
    else if (result < range.mMinimum)
        result = range.mMinimum;
    return result;
}

float* RandomPointInBox(float (&out)[3], const RandomBox& box)
{
    // One draw for each axis; changing the order changes the points a given state produces.
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = RandomInRange({box.mMinimum[axis], box.mMaximum[axis]});
    return out;
}
