#include "web/shared/RandomRange.h"

float RandomRange(float a, float b)
{
    // The kernel's clamp, which tests the upper bound first.
    struct RandomRange range{a, b};
    return RandomInRange(range);
}
