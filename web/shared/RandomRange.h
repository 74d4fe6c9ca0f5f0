#pragma once
// A random value between two bounds, drawn from the program-wide fast generator (the state of
// ProgramRandomFloat): a + r (b - a) in double precision, then b when it is not below b, else a
// when it is below a. So RandomRange(2, 2) is 2 and RandomRange(5, 1) is always 1.
//
// The kernel's range record shares the name: its header comes first, so that its own
// declarations see the record.

#include "app/kernel/assets/RandomHelpers.h"

float RandomRange(float a, float b);
