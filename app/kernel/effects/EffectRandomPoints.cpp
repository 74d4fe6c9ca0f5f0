/*
 * Draws points in the cube -1..1 until one falls in the wanted solid, then stretches it onto the
 * box, so a call takes a varying number of values from the shared random state.
 */
#include "app/kernel/effects/EffectRandomPoints.h"

#include <cmath>

namespace {

float Signed()
{
    return 2.0f * ProgramRandomFloat() - 1.0f;
}

float* MapIntoBox(float (&out)[3], const RandomBox& box, const float (&values)[3])
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] =
            ((box.mMaximum[axis] - box.mMinimum[axis]) * values[axis] + (box.mMinimum[axis] + box.mMaximum[axis])) /
            2.0f;
    return out;
}

} // namespace

float* RandomPointInEllipsoid(float (&out)[3], const RandomBox& box)
{
    float values[3];
    do {
        for (float& value : values)
            value = Signed();
    } while (values[0] * values[0] + values[1] * values[1] + values[2] * values[2] > 1.0f);
    return MapIntoBox(out, box, values);
}

float* RandomPointInShell(float (&out)[3], const RandomBox& box, float t)
{
    float a, b, c, g, d;
    for (;;) {
        a = Signed();
        b = Signed();
        g = a * a + b * b;
        if (g < 1e-8f)
            continue;
        d = std::sqrt(g);
        c = Signed();
        // Same as (d - 0.5) squared + c squared <= 0.25: a tube of radius 0.5 around a ring of
        // radius 0.5.
        if (d >= g + c * c)
            break;
    }
    // Changes the distance from the axis from d to (1 - t) + t * d: with t 0.5, 0.6 becomes 0.8.
    const float l = (1.0f - t) / d + t;
    const float values[3] = {a * l, b * l, c * t};
    return MapIntoBox(out, box, values);
}
