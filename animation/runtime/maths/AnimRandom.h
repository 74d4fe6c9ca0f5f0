#pragma once
// The animation runtime's one process-wide random generator (main thread only).

#include "Core/AxlKernel/time/Random.h"

Zo::StdC::Random& AnimationRandom();
// A float in [0, 1) from the runtime's generator.
float AnimationRandomFloat();
