#pragma once
// "nTuning": the combat ratings per percent from the global tuning numbers
// ("MagicNumbers.MagicNumbers") at the current simulator's difficulty (major, minor):
// round(multiplier x base ^ (major x 10 + minor)), as a non-negative integer.

#include <cstdint>

void AddTuningNamespace();

// round(multiplier x base ^ exponent), the power in extended precision, the product rounded to
// float and then to the nearest integer; never negative.
uint32_t TuningRating(float multiplier, float base, uint32_t exponent);
