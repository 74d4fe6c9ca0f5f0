#pragma once
// Random helpers of the effects code and the particle motion callbacks, over one
// program-wide state word of Zo::StdC::RandomFloat (0: seeded from the time-stamp counter on
// first use; tests set it).

#include <cstdint>

struct RandomRange
{
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
};

struct RandomBox
{
    float mMinimum[3] = {};
    float mMaximum[3] = {};
};

// The program-wide state word.
uint32_t& ProgramRandomState();
// Zo::StdC::RandomFloat of the program-wide state: [0, 1).
float ProgramRandomFloat();

// minimum + r x (maximum - minimum) in double precision, then not above the maximum and not
// below the minimum (the maximum tested first).
float RandomInRange(const RandomRange& range);
// Each coordinate RandomInRange of its minimum and maximum, x, y, z in that order.
float* RandomPointInBox(float (&out)[3], const RandomBox& box);
