#pragma once
// EvaluatePaintVars: runs a paint-variable program for one painted point, leaving the nineteen
// variables in the caller's array; and the paint code's two numeric helpers, the paint
// generator's step and the floor split.

#include "skinner/paint/PaintVarProgram.h"

#include <cstddef>
#include <cstdint>

namespace Skinner {

// One step of the paint generator: state' = state x 1103515245 + 12345 (mod 2^32); the draw is
// bits 16 to 47 of the 64-bit product taken as a signed 32-bit value, times 2^-32, plus 0.5.
float PaintRandom(uint32_t& state);

// x >= 0: the fractional and whole parts; x < 0: the parts w, f of x - 1 give whole w and
// fraction f + 1 (so a negative whole number gives fraction 1).
struct SplitFloat
{
    float mFraction;
    float mWhole;
};
SplitFloat SplitFloor(float x);

// What one evaluation reads besides the program: the mesh's bounds and region words, the
// region table (PaintRegionTable) and the generator state it draws from.
struct PaintVarInputs
{
    const float* mBoundsMin = nullptr;
    const float* mBoundsMax = nullptr;
    const uint32_t* mRegionWords = nullptr;
    size_t mRegionWordCount = 0;
    uint32_t* mRandomState = nullptr;
};

void EvaluatePaintVars(const PaintVarProgram& program, float (&vars)[kPaintVarCount], float age, const float position[3],
                       const float normal[3], uint32_t vertex, const PaintVarInputs& inputs);
// The same with the published paint system's paint mesh and particle generator.
void EvaluatePaintVars(const PaintVarProgram& program, float (&vars)[kPaintVarCount], float age, const float position[3],
                       const float normal[3], uint32_t vertex);

} // namespace Skinner
